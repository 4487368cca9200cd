#include "game_rules.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "input.h"
#include "layout.h"

Card pan[ROW_SIZE];
Card deck[STOCK_SIZE];
Uint8 set[ROW_SIZE];
Card dumy;
Uint8 numOfBadak;
Uint8 numOfDeck;
Uint8 numOfCard;
Sint16 setX;
Sint16 mx;
Sint8 isBack = 1;

namespace {

Card DrawFromDeck()
{
    for (;;) {
        const Uint8 suit = static_cast<Uint8>(rand() % 4);
        const Uint8 rank = static_cast<Uint8>(rand() % 13);
        Uint8& dealt = set[suit * 13 + rank];
        if (!dealt) {
            dealt = 1;
            return Card{suit, rank};
        }
    }
}

// What a deal or a move changes, as it was before it: the whole row with its
// leftovers, so that a take-back leaves the table byte for byte as it was.
// The stock's cards never move; its count says which are still face down.
struct Table {
    Card row[ROW_SIZE];
    Card discard;
    Uint8 inRow, inStock, inPlay;
    Sint16 cursor;
    Sint8 back;
};
// A game makes at most 48 deals and 51 moves: one place for each.
constexpr int MOST_TAKE_BACKS = STOCK_SIZE + ROW_SIZE - 1;
Table history[MOST_TAKE_BACKS];
int historyDepth;

void RememberTable()
{
    // A table laid out by other means than a game's own deals and moves
    // (the tests, the snapshot tool) can go deeper: the oldest is let go.
    if (historyDepth == MOST_TAKE_BACKS) {
        std::memmove(history, history + 1, sizeof history - sizeof history[0]);
        --historyDepth;
    }
    Table& t = history[historyDepth++];
    std::memcpy(t.row, pan, sizeof pan);
    t.discard = dumy;
    t.inRow = numOfBadak;
    t.inStock = numOfDeck;
    t.inPlay = numOfCard;
    t.cursor = mx;
    t.back = isBack;
}

}  // namespace

void SetCard()
{
    Uint32 ticks[5];
    for (Uint32& t : ticks)
        t = SDL_GetTicks();
    srand(DealSeed(ticks));
    DealFromGenerator();
}

Uint32 DealSeed(const Uint32 ticks[5])
{
    // Within the first millisecond the fifth reading can be 0; the quotient
    // then counts as 0.
    const Uint32 quotient = ticks[4] ? ticks[3] / ticks[4] : 0;
    return ticks[0] * ticks[1] * ticks[2] + quotient;
}

void DealFromGenerator()
{
    std::memset(set, 0, sizeof set);
    std::memset(pan, 0, sizeof pan);
    std::memset(deck, 0, sizeof deck);
    for (int i = 0; i < 4; ++i)
        pan[i] = DrawFromDeck();
    for (int i = 0; i < STOCK_SIZE; ++i)
        deck[i] = DrawFromDeck();
}

void ResetGame()
{
    isBack = 1;
    dumy.suit = EMPTY_SUIT;
    numOfDeck = 48;
    numOfCard = 52;
    numOfBadak = 4;
    setX = NO_SELECTION;
    mx = 3;
    historyDepth = 0;
    SetCard();
}

void DealFromStock()
{
    RememberTable();
    pan[numOfBadak] = deck[numOfDeck - 1];
    --numOfDeck;
    ++numOfBadak;
    setX = NO_SELECTION;
    if (numOfDeck == 0)
        isBack = 0;
}

bool MoveAllowed(Sint16 from, Sint16 to)
{
    const int distance = std::abs(from - to);
    return (distance == 1 || distance == 3) &&
           (pan[from].suit == pan[to].suit || pan[from].rank == pan[to].rank);
}

void SetMyPos()
{
    if (moveX == 0 && moveY == 0)
        return;
    const int last = numOfBadak - 1;
    if (moveY == -1) {
        if (mx - CARDS_PER_LINE >= 0)
            mx = static_cast<Sint16>(mx - CARDS_PER_LINE);
    } else if (moveY == 1) {
        if (mx + CARDS_PER_LINE <= last)
            mx = static_cast<Sint16>(mx + CARDS_PER_LINE);
    }
    if (moveX == -1) {
        mx = static_cast<Sint16>(mx - 1);
        if (mx < 0)
            mx = 0;
    } else if (moveX == 1) {
        // The cursor stops on the selected card: a target to its right is
        // reached by going down a line and back left.
        if (setX == NO_SELECTION || mx < setX)
            mx = static_cast<Sint16>(mx + 1);
        if (mx > last)
            mx = static_cast<Sint16>(last);
    }
}

void MoveSelectedCard()
{
    RememberTable();
    dumy = pan[mx];
    pan[mx] = pan[setX];
    pan[setX].suit = EMPTY_SUIT;
    ResetCard();
    --numOfCard;
    --numOfBadak;
    setX = NO_SELECTION;
}

void ResetCard()
{
    const int n = numOfBadak;
    if (setX >= n - 1)
        return;
    for (int i = setX; i <= n - 2; ++i)
        pan[i] = pan[i + 1];
}

void KeepCursorOnRow()
{
    if (mx > numOfBadak - 1)
        mx = static_cast<Sint16>(numOfBadak - 1);
}

bool TakeBack()
{
    if (historyDepth == 0)
        return false;
    const Table& t = history[--historyDepth];
    std::memcpy(pan, t.row, sizeof pan);
    dumy = t.discard;
    numOfBadak = t.inRow;
    numOfDeck = t.inStock;
    numOfCard = t.inPlay;
    mx = t.cursor;
    isBack = t.back;
    setX = NO_SELECTION;
    return true;
}

bool CanMove(Sint16 card)
{
    for (int away : {-3, -1, 1, 3}) {
        const int to = card + away;
        if (to >= 0 && to < numOfBadak && MoveAllowed(card, static_cast<Sint16>(to)))
            return true;
    }
    return false;
}

bool Hint()
{
    const int n = numOfBadak;
    // The cursor's own card comes last: a hint from it goes on to the next.
    for (int step = 1; step <= n; ++step) {
        const Sint16 card = static_cast<Sint16>((mx + step) % n);
        if (setX == NO_SELECTION ? CanMove(card) : MoveAllowed(setX, card)) {
            mx = card;
            return true;
        }
    }
    return false;
}
