// Random play: many seeded games driven through the real event handling and
// the real tick by random presses, and the game state checked after every
// tick. A failure names the seed and the last inputs; ACCORDION_PLAY_SEED
// replays that one game.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game.h"
#include "input.h"
#include "layout.h"
#include "menu.h"
#include "shell.h"
#include "support.h"

namespace {

constexpr int GAMES = 500;
constexpr int TICKS_PER_GAME = 2000;

// The test runs every tick itself. A press or release is handed on under the
// game's lock, as the event loop hands it on, and a series of ticks that its
// rule started (Start closing the menu) is ended before the lock is let go:
// so no tick of the timer's runs between the test's own, however long the
// machine stalls.
void HandOn(Uint8 button, bool pressed)
{
    LockGame();
    HandleEvent(ButtonEvent(button, pressed));
    EndDrivenSeries();
    UnlockGame();
}

// What is wrong with the game state, or nothing. Cards that left play come
// back only by a take-back; without one, the cards in play after a tick are a
// subset of those before.
std::string Fault(std::uint64_t& inPlay, bool takeBack)
{
    std::ostringstream fault;
    if (numOfBadak < 1 || numOfBadak > ROW_SIZE)
        fault << "numOfBadak " << int(numOfBadak) << "; ";
    if (numOfDeck > STOCK_SIZE)
        fault << "numOfDeck " << int(numOfDeck) << "; ";
    if (numOfBadak + numOfDeck != numOfCard)
        fault << int(numOfBadak) << " + " << int(numOfDeck) << " != " << int(numOfCard) << "; ";
    if ((isBack != 0) != (numOfDeck > 0) || (isBack != 0 && isBack != 1))
        fault << "isBack " << int(isBack) << " with " << int(numOfDeck) << " in the stock; ";
    if (setX != NO_SELECTION && (setX < 0 || setX >= numOfBadak))
        fault << "setX " << setX << "; ";
    if (mx < 0 || mx >= numOfBadak)
        fault << "mx " << mx << "; ";
    if (!fault.str().empty())
        return fault.str();

    std::uint64_t seen = 0;
    auto place = [&](const Card& card, const char* where, int index) {
        if (card.suit > 3 || card.rank > 12) {
            fault << where << "[" << index << "] is no card; ";
            return;
        }
        const std::uint64_t bit = std::uint64_t{1} << (card.suit * 13 + card.rank);
        if (seen & bit)
            fault << where << "[" << index << "] twice; ";
        seen |= bit;
    };
    for (int i = 0; i < numOfBadak; ++i)
        place(pan[i], "pan", i);
    for (int i = 0; i < numOfDeck; ++i)
        place(deck[i], "deck", i);
    if (!takeBack && (seen & ~inPlay))
        fault << "a card came back into play; ";
    if (dumy.suit != EMPTY_SUIT && dumy.suit < 4 && dumy.rank < 13 &&
        (seen >> (dumy.suit * 13 + dumy.rank)) & 1)
        fault << "the discarded card is still in play; ";
    inPlay = seen;
    return fault.str();
}

// How many deals and moves the game has made since its fresh deal, which is
// how many A can take back: each deal takes a card from the stock, each move
// one from play.
int Depth()
{
    return STOCK_SIZE - numOfDeck + ROW_SIZE - numOfCard;
}

// What a take-back must restore: the row, the stock (its cards never move,
// so its count), the discard and the count; the cursor may have moved since.
std::string TableNow()
{
    std::string table;
    for (int i = 0; i < numOfBadak; ++i)
        table += {static_cast<char>(pan[i].suit), static_cast<char>(pan[i].rank)};
    table += {'/', static_cast<char>(numOfDeck), static_cast<char>(numOfCard),
              static_cast<char>(dumy.suit)};
    if (dumy.suit != EMPTY_SUIT)
        table += static_cast<char>(dumy.rank);
    return table;
}

// The rules of a move, as the player reads them: one or three apart, the same
// suit or the same rank.
bool Fits(int a, int b)
{
    const int apart = std::abs(a - b);
    return (apart == 1 || apart == 3) && a >= 0 && b >= 0 && a < numOfBadak && b < numOfBadak &&
           (pan[a].suit == pan[b].suit || pan[a].rank == pan[b].rank);
}

bool Movable(int card)
{
    for (int away : {-3, -1, 1, 3})
        if (Fits(card, card + away))
            return true;
    return false;
}

// Where R may leave the cursor: on a card that can move or, with a card
// selected, on one that it can go onto; where there is none, where it was.
bool HintLandedWell(Sint16 cursorBefore, Sint16 selected)
{
    bool any = false;
    for (int i = 0; i < numOfBadak; ++i)
        any = any || (selected == NO_SELECTION ? Movable(i) : Fits(selected, i));
    if (!any)
        return mx == cursorBefore;
    return selected == NO_SELECTION ? Movable(mx) : Fits(selected, mx);
}

// Buttons weighted towards play: deal, select and the stick come most often,
// numbers beyond the console's 19 now and then. In a game without the menu
// Start is never pressed, so that the row grows long.
Uint8 RandomButton(std::mt19937& random, bool withMenu)
{
    static const Uint8 weighted[] = {
        BUTTON_Y,
        BUTTON_Y,
        BUTTON_Y,
        BUTTON_B,
        BUTTON_B,
        BUTTON_B,
        BUTTON_B,
        BUTTON_X,
        BUTTON_UP,
        BUTTON_DOWN,
        BUTTON_LEFT,
        BUTTON_LEFT,
        BUTTON_RIGHT,
        BUTTON_UPLEFT,
        BUTTON_UPRIGHT,
        BUTTON_DOWNLEFT,
        BUTTON_DOWNRIGHT,
        BUTTON_A,
        BUTTON_L,
        BUTTON_R,
        BUTTON_SELECT,
        BUTTON_VOLUP,
        BUTTON_VOLDOWN,
        BUTTON_CLICK,
        19,
        255,
        BUTTON_START,
    };
    return weighted[random() % (sizeof weighted - (withMenu ? 0 : 1))];
}

class RandomInput : public GameTest {
protected:
    long menuTicks = 0;
    // Take-backs compared with the table recorded at their depth, and hints
    // checked on a tick that did nothing else, those that found a card apart.
    long takeBacksChecked = 0, hintsChecked = 0, hintsFound = 0;
    void SetUp() override
    {
        GameTest::SetUp();
        InitStick(0);
        movePause = 0;
        // The rules are what is under test, not the blitter: the tick paints
        // into a surface of its own with drawing clipped away, and its pushes
        // of that surface do nothing. The frames are the render tests' matter.
        screen = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BITS,
                                      0xF800, 0x07E0, 0x001F, 0);
        ASSERT_NE(screen, nullptr);
        SDL_Rect nothing = {0, 0, 0, 0};
        SDL_SetClipRect(screen, &nothing);
    }
    void TearDown() override
    {
        SDL_FreeSurface(screen);
        screen = nullptr;
        GameTest::TearDown();
    }

    // Plays one game; false after the first fault, which it reports.
    bool PlayGame(unsigned seed, Sint8 way, bool withMenu)
    {
        std::mt19937 random(seed);
        // Every game starts alike, so that its seed alone replays it.
        isMenu = 0;
        _currMenu = MENU_NEW_GAME;
        moveX = 0;
        moveY = 0;
        StartSeeded(seed);
        _wayIs = way;
        int releaseAt[256];
        for (int& at : releaseAt)
            at = -1;
        std::deque<std::string> recent;
        std::uint64_t inPlay = ~std::uint64_t{0};
        // The table at each depth of the game as the ticks left it; none
        // where one tick went past a depth without showing it.
        std::vector<std::optional<std::string>> tables = {TableNow()};
        dealtOut = false;

        for (int tick = 0; tick < TICKS_PER_GAME; ++tick) {
            std::ostringstream input;
            for (int b = 0; b < 256; ++b) {
                if (releaseAt[b] == tick) {
                    HandOn(static_cast<Uint8>(b), false);
                    releaseAt[b] = -1;
                    input << " -" << b;
                }
            }
            for (unsigned n = random() % 4; n > 0; --n) {
                const Uint8 button = RandomButton(random, withMenu);
                if (releaseAt[button] >= 0)
                    continue;
                HandOn(button, true);
                // A press of zero ticks is released before any tick sees it.
                const int held = static_cast<int>(random() % 8) * static_cast<int>(random() % 4);
                releaseAt[button] = tick + held;
                input << " +" << int(button) << "/" << held;
                if (held == 0) {
                    HandOn(button, false);
                    releaseAt[button] = -1;
                }
            }
            const Uint8 wasMenu = isMenu;
            menuTicks += isMenu;
            // What this tick sees: the flags are handed on between ticks.
            const bool takeBack = !wasMenu && isAkey;
            const bool hintAlone = !wasMenu && isRkey && !isAkey && !isBkey && !isXkey &&
                                   !(isYkey && isBack) && !moveX && !moveY;
            const int depthBefore = Depth();
            const std::string tableBefore = TableNow();
            const Sint16 cursorBefore = mx, selectedBefore = setX;
            RunDrivenTick();
            std::string fault;
            if (wasMenu) {
                if (numOfBadak == 4 && numOfDeck == 48 && numOfCard == 52) {
                    // New Game dealt from the clock; deal again from the seed.
                    // (A game taken back to its fresh deal has nothing to
                    // take back, so it may be dealt again as well.)
                    srand(seed + static_cast<unsigned>(tick));
                    DealFromGenerator();
                    inPlay = ~std::uint64_t{0};
                    tables = {TableNow()};
                }
            } else {
                fault += TakeBackFault(tables, depthBefore, takeBack);
                if (hintAlone) {
                    ++hintsChecked;
                    hintsFound += mx != cursorBefore;
                    if (!HintLandedWell(cursorBefore, selectedBefore))
                        fault += "R left the cursor on " + std::to_string(mx) + "; ";
                    if (TableNow() != tableBefore || setX != selectedBefore)
                        fault += "R changed more than the cursor; ";
                }
            }
            dealtOut = dealtOut || numOfDeck == 0;
            if (done) {
                input << " (Quit chosen)";
                done = 0;
            }
            recent.push_back("tick " + std::to_string(tick) + ":" + input.str());
            if (recent.size() > 12)
                recent.pop_front();
            fault += Fault(inPlay, takeBack);
            if (!fault.empty()) {
                std::string replay;
                for (const std::string& line : recent)
                    replay += "\n  " + line;
                ADD_FAILURE() << "seed " << seed << ", way " << int(way)
                              << (withMenu ? ", with the menu: " : ": ") << fault
                              << "\nlast inputs (+button/ticks held, -release):" << replay
                              << "\nreplay: ACCORDION_PLAY_SEED=" << seed
                              << " ./accordion-tests --gtest_filter=RandomInput.*";
                return false;
            }
        }
        for (int b = 0; b < 256; ++b) {
            if (releaseAt[b] >= 0)
                HandOn(static_cast<Uint8>(b), false);
        }
        RunDrivenTick();
        return true;
    }

    // Whether the game dealt its whole stock out at some point.
    bool dealtOut = false;

    // A take-back goes one step back to the table the game had at that
    // depth. One A reaches a tick at most, so a tick that ends lower than it
    // began took one step back and did nothing else.
    std::string TakeBackFault(std::vector<std::optional<std::string>>& tables, int depthBefore,
                              bool takeBack)
    {
        const int depth = Depth();
        std::string fault;
        if (depth < depthBefore) {
            if (!takeBack || depth != depthBefore - 1)
                fault = "from depth " + std::to_string(depthBefore) + " to " +
                        std::to_string(depth) + "; ";
            else if (tables[depth] && *tables[depth] != TableNow())
                fault = "a take-back to depth " + std::to_string(depth) +
                        " left another table than the game had there; ";
            else
                takeBacksChecked += tables[depth].has_value();
        }
        // A tick that took back and then dealt or moved passed the depths
        // between unseen, as does one that dealt and moved.
        const int firstUnseen = takeBack ? depthBefore : depthBefore + 1;
        tables.resize(static_cast<size_t>(depth) + 1);
        for (int d = firstUnseen; d < depth; ++d)
            tables[d].reset();
        tables[depth] = TableNow();
        return fault;
    }
};

TEST_F(RandomInput, AMillionTicksKeepTheGameValid)
{
    const char* only = getenv("ACCORDION_PLAY_SEED");
    const unsigned first = only ? static_cast<unsigned>(strtoul(only, nullptr, 10)) : 1;
    const int games = only ? 1 : GAMES;
    // The game's own 4-way mode most, the 8- and 16-way modes and no mode too.
    const Sint8 ways[] = {0, 0, 1, 2, 3};
    Uint32 ticks = TicksRun();
    int gamesDealtOut = 0, played = 0;
    for (int g = 0; g < games; ++g, ++played) {
        const unsigned seed = first + static_cast<unsigned>(g);
        const bool withMenu = seed % 2;
        if (!PlayGame(seed, ways[seed % 5], withMenu))
            break;
        // A takes deals back too, so the stock may be full again at the end:
        // what counts is that the game reached the long rows on its way.
        gamesDealtOut += !withMenu && dealtOut;
    }
    ticks = TicksRun() - ticks;
    std::printf("%u ticks in %d games, %ld of them with the menu open; the stock dealt out "
                "in %d of the %d games without the menu; %ld take-backs compared with the "
                "table of their depth; %ld hints checked, %ld of them finding a card\n",
                ticks, games, menuTicks, gamesDealtOut, games / 2, takeBacksChecked, hintsChecked,
                hintsFound);
    if (played == games) {
        EXPECT_EQ(ticks, Uint32(games) * (TICKS_PER_GAME + 1)) << "a tick of the timer's ran";
    }
    if (!only) {
        EXPECT_GE(gamesDealtOut, games / 2 * 9 / 10)
            << "the random play should reach the long rows";
        EXPECT_GE(takeBacksChecked, 1000);
        EXPECT_GE(hintsFound, 1000);
    }
}

}  // namespace
