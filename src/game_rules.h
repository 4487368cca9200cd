// The rules of the game: the card model, the game state, the deal, the move,
// the cursor, the take-backs and the hint, as plain changes of the game
// state. None of them paints, waits or knows of the menu; the tick (game.h)
// calls them.
#pragma once

#include <SDL.h>

struct Card {
    Uint8 suit;  // 0 hearts, 1 diamonds, 2 spades, 3 clubs
    Uint8 rank;  // 0 ace ... 12 king
};

constexpr Uint8 EMPTY_SUIT = 4;       // an empty slot: nothing is drawn
constexpr Card CARD_BACK = {10, 10};  // the back of a card
constexpr Sint16 NO_SELECTION = 100;

constexpr int ROW_SIZE = 52;
constexpr int STOCK_SIZE = 48;

// The game state. Start writes it before the first tick, then only the tick
// does (through the rules below); the drawing only reads it.

// The row ("pan", the table): the face-up cards, left to right, in
// pan[0 ... numOfBadak - 1]; later slots hold leftovers nothing reads.
extern Card pan[ROW_SIZE];
// The stock, face down; its top card is deck[numOfDeck - 1]. Written by the
// deal; dealt cards stay behind, uncounted.
extern Card deck[STOCK_SIZE];
// One flag per card (suit x 13 + rank): dealt already. The deal's own scratch.
extern Uint8 set[ROW_SIZE];
// The discard display ("dummy"): the card a move covered last; EMPTY_SUIT
// before the first move. Written by the move and by Start.
extern Card dumy;
// Cards in the row ("badak", the floor). Dealing from the stock adds one, a
// move takes one away.
extern Uint8 numOfBadak;
// Cards left in the stock; dealing from the stock takes one away.
extern Uint8 numOfDeck;
// Cards still in play, row and stock together: the count on the table. A move
// takes one away.
extern Uint8 numOfCard;
// The selected card's index in the row, or NO_SELECTION.
extern Sint16 setX;
// The cursor's index in the row.
extern Sint16 mx;
// 1 while the stock holds a card, so that Y can deal and its back is drawn;
// cleared by the deal of the last card, set again by Start.
extern Sint8 isBack;

// Shuffles and deals from a seed of the clock: four cards to the row, 48 to
// the stock. Called by Start; touches nothing but pan, deck and set.
void SetCard();
// The deal itself, from the generator as it stands: four cards to the row and
// 48 to the stock. SetCard seeds from the clock first; tests seed their own.
void DealFromGenerator();
// The seed of a deal from five readings of the millisecond counter.
Uint32 DealSeed(const Uint32 ticks[5]);

// Start's reset of every counter, the selection, the cursor and the discard,
// and SetCard's deal; the game's take-backs are forgotten.
void ResetGame();
// Y: the stock's top card onto the end of the row; drops the selection.
// The table as it was is remembered for a take-back.
void DealFromStock();
// A card may go onto another one or three places away of its suit or rank.
bool MoveAllowed(Sint16 from, Sint16 to);
// The move itself: the card under the cursor to the discard, the selected card
// in its place, the row closed up, the counters one lower, nothing selected.
// The table as it was is remembered for a take-back.
void MoveSelectedCard();
// Closes the row over the place the selected card left; called by the move
// before the counters go down.
void ResetCard();
// After a second B, a cursor past the end of the shortened row comes back
// onto its last card.
void KeepCursorOnRow();
// Moves the cursor by the held direction, once per play tick; right stops on
// the selected card.
void SetMyPos();
// A: the last deal or move of this game taken back. Row, stock, discard,
// count and cursor become what they were before it; nothing is selected.
// False, with nothing changed, when the game is at its fresh deal.
bool TakeBack();
// Whether the card at this place of the row can go onto another one now.
bool CanMove(Sint16 card);
// R: the cursor to the next card, left to right from it and round again,
// that can move now or, with a card selected, that the selected card can go
// onto. False, with nothing changed, when there is none.
bool Hint();
