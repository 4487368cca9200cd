// The game at play. Replays: a script of button taps goes through the real
// event handling with one tick after each, from a seeded deal, and ends on the
// expected state and a committed golden frame. The real program, its event
// loop on the main thread and its tick on SDL's timer thread with joystick
// events pushed into the queue, for what only time shows: the tick rate, taps
// shorter than a tick, the end of the ticks after Quit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game.h"
#include "input.h"
#include "menu.h"
#include "option.h"
#include "render.h"
#include "shell.h"
#include "support.h"

namespace {

Uint8 ButtonOfLetter(char letter)
{
    switch (letter) {
    case 'Y':
        return BUTTON_Y;
    case 'B':
        return BUTTON_B;
    case 'X':
        return BUTTON_X;
    case 'U':
        return BUTTON_UP;
    case 'D':
        return BUTTON_DOWN;
    case 'L':
        return BUTTON_LEFT;
    case 'R':
        return BUTTON_RIGHT;
    case 'S':
        return BUTTON_START;
    case 'E':
        return BUTTON_SELECT;
    case 'A':
        return BUTTON_A;
    case 'H':
        return BUTTON_R;
    default:
        ADD_FAILURE() << "no button is written '" << letter << "'";
        return BUTTON_CLICK;
    }
}

// Plays a script: words such as "Y" (a tap, then a tick), "L*3" (three taps)
// or "L+5" (L held for five ticks, then released). Y B X deal, select and
// cancel, A takes back, H is the R button's hint, U D L R are the stick, S is
// Start and E Select.
void Replay(const std::string& script)
{
    std::istringstream words(script);
    for (std::string word; words >> word;) {
        const Uint8 button = ButtonOfLetter(word[0]);
        const bool held = word.size() > 2 && word[1] == '+';
        const int times = word.size() > 2 ? std::atoi(word.c_str() + 2) : 1;
        for (int i = 0; i < (held ? 1 : times); ++i) {
            const Uint8 wasMenu = isMenu;
            Press(button);
            if (!held)
                Release(button);
            // Closing the menu starts the timer; a replay runs its ticks itself.
            if (wasMenu && !isMenu)
                StopTicks();
            for (int tick = 0; tick < (held ? times : 1); ++tick)
                RunOneTick();
            if (held)
                Release(button);
        }
    }
}

struct ReplayCase {
    const char* name;
    unsigned seed;
    const char* script;
    Uint8 row, stock;
    Sint16 cursor, selected;
    const char* golden;  // nullptr: no golden frame of this state
};

class Replays : public GameTest, public ::testing::WithParamInterface<ReplayCase> {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        InitStick(0);
        // The state and the frame after a move are the matter, not its pause.
        movePause = 0;
    }
};

TEST_P(Replays, EndOnTheExpectedTable)
{
    const ReplayCase& c = GetParam();
    StartSeeded(c.seed);
    Replay(c.script);
    // And one tick with nothing pressed: whatever was held has let go.
    RunOneTick();

    EXPECT_EQ(numOfBadak, c.row);
    EXPECT_EQ(numOfDeck, c.stock);
    EXPECT_EQ(mx, c.cursor);
    EXPECT_EQ(setX, c.selected);
    ExpectInvariants();
    if (c.golden)
        ExpectScreenIsGolden(c.golden);
}

constexpr Sint16 none = NO_SELECTION;

// The golden frames were written by accordion-snapshot, which sets a state up
// directly (the commands are in render_test.cpp); the game reaches each of
// them here through the player's own buttons.
INSTANTIATE_TEST_SUITE_P(
    Games, Replays,
    ::testing::Values(
        ReplayCase{"NothingPressed", 7, "", 4, 48, 3, none, "fresh.png"},
        ReplayCase{"DealEightSelectDownALine", 7, "Y*8 D B", 12, 40, 9, 9,
                   "selected-under-cursor.png"},
        // The cursor stops on the selection going right: down a line and back.
        ReplayCase{"MoveOntoTheCardToTheRight", 7, "Y*10 L*3 B D L*5 B", 13, 38, 1, none,
                   "discard.png"},
        ReplayCase{"DealOutThenTwoMoves", 7, "Y*48 D*7 L*2 B L B U*7 R B L B D*6 R*4", 50, 0, 40,
                   none, "empty-stock.png"},
        ReplayCase{"AHeldDirectionMovesAtEveryTick", 7, "Y*8 D L+5", 12, 40, 4, none, nullptr},
        ReplayCase{"XDropsTheSelection", 7, "Y*2 B L X L", 6, 46, 1, none, nullptr},
        ReplayCase{"YDropsTheSelection", 7, "B L*2 Y", 5, 47, 1, none, nullptr},
        ReplayCase{"EmptyStockDealsNothing", 7, "Y*50", 52, 0, 3, none, nullptr},
        // A takes back, back to the fresh deal and no further.
        ReplayCase{"DealTakenBack", 7, "Y A", 4, 48, 3, none, "fresh.png"},
        ReplayCase{"EveryDealTakenBack", 7, "Y*48 A*49", 4, 48, 3, none, "fresh.png"},
        ReplayCase{"MoveTakenBackAndMadeAgain", 7, "Y*10 L*3 B D L*5 B A L B D L*5 B", 13, 38, 1,
                   none, "discard.png"},
        // Two moves with the stock empty, then the last deal before them.
        ReplayCase{"MovesThenADealTakenBack", 7, "Y*48 D*7 L*2 B L B U*7 R B L B D*6 R*4 A A A", 51,
                   1, 3, none, nullptr},
        ReplayCase{"SelectionDroppedByATakeBack", 7, "Y*8 D B A", 11, 41, 3, none, nullptr},
        ReplayCase{"TakeBackInTheMenuDoesNothing", 7, "Y S A S", 5, 47, 3, none, nullptr},
        ReplayCase{"TakeBackOnOptionsPageDoesNothing", 7, "Y S D B A X S", 5, 47, 3, none, nullptr},
        // R's hints step through the cards that can move, round the row.
        ReplayCase{"HintsThenSelect", 7, "Y*8 H*5 B", 12, 40, 9, 9, "selected-under-cursor.png"},
        ReplayCase{"HintsRoundTheRow", 7, "Y*8 H*6", 12, 40, 0, none, nullptr},
        ReplayCase{"AHeldHintStepsOnce", 7, "Y*8 H+5", 12, 40, 4, none, nullptr},
        ReplayCase{"HintToWhereTheSelectedCardGoes", 7, "Y*8 D B H", 12, 40, 8, 9, nullptr}),
    [](const ::testing::TestParamInfo<ReplayCase>& param) {
        return std::string(param.param.name);
    });

class MenuReplay : public Replays { };

TEST_F(MenuReplay, StartStepsChoosesAndQuits)
{
    StartSeeded(21);
    Replay("Y S");
    EXPECT_EQ(isMenu, 1) << "Start opens the menu";
    EXPECT_EQ(_currMenu, MENU_NEW_GAME);
    Replay("U");
    EXPECT_EQ(_currMenu, MENU_QUIT) << "up from the top wraps";
    Replay("D D B");
    EXPECT_EQ(_currMenu, MENU_OPTION);
    EXPECT_EQ(isOption, 1) << "Option opens its page";
    EXPECT_EQ(numOfBadak, 5);
    Replay("X");
    EXPECT_EQ(isOption, 0) << "X goes back to the menu";
    EXPECT_EQ(isMenu, 1);

    Replay("U E");
    EXPECT_EQ(isMenu, 0) << "New Game closes the menu";
    EXPECT_EQ(numOfBadak, 4);
    EXPECT_EQ(numOfDeck, 48);
    EXPECT_EQ(numOfCard, 52);
    ExpectInvariants();

    Replay("S D D");
    EXPECT_EQ(_currMenu, MENU_QUIT);
    const Uint32 ticks = TicksRun();
    const std::vector<Uint16> shown = ScreenCopy();
    Replay("B");
    EXPECT_EQ(done, 1);
    EXPECT_EQ(TicksRun(), ticks + 1);
    EXPECT_TRUE(ScreenCopy() == shown) << "Quit paints nothing";
}

// ---- the real program, in real time --------------------------------------

class Play : public RealTimeGame { };

TEST_F(Play, StartTogglesLeaveOneTickEveryHundredMilliseconds)
{
    Uint32 ticks = 0, elapsed = 0;
    RunGameWith([&] {
        for (int i = 0; i < 20; ++i) {
            Tap(BUTTON_START);
            SDL_Delay(15);
        }
        AfterTicks(2);
        EXPECT_EQ(Locked([] { return isMenu; }), 0);
        const auto now = [] {
            return Locked([] { return std::pair{TicksRun(), SDL_GetTicks()}; });
        };
        const auto before = now();
        SDL_Delay(2000);
        const auto after = now();
        ticks = after.first - before.first;
        elapsed = after.second - before.second;
        Push(QuitEvent());
    });
    // Every toggle starts a series afresh: two series alive would tick twice as
    // often, none not at all. A busy machine delays each tick a little.
    const Uint32 expected = elapsed / _timer;
    EXPECT_GE(ticks, expected - 3) << elapsed << " ms";
    EXPECT_LE(ticks, expected + 2) << elapsed << " ms";
}

TEST_F(Play, TapsShorterThanATickActOnce)
{
    LayRow({"2H", "9D", "5S", "KC", "7D"});
    struct Seen {
        Uint8 row;
        Sint16 cursor, selected;
    };
    const auto now = [] { return Locked([] { return Seen{numOfBadak, mx, setX}; }); };
    const auto quickTap = [](Uint8 button) {
        Push(ButtonEvent(button, true));
        SDL_Delay(10);
        Push(ButtonEvent(button, false));
        AfterTicks(2);
    };
    RunGameWith([&] {
        quickTap(BUTTON_LEFT);
        EXPECT_EQ(now().cursor, 3);
        quickTap(BUTTON_Y);
        EXPECT_EQ(now().row, 6);
        quickTap(BUTTON_B);
        EXPECT_EQ(now().selected, 3);
        quickTap(BUTTON_DOWN);
        EXPECT_EQ(now().cursor, 3) << "down past the last card stays";
        quickTap(BUTTON_LEFT);
        EXPECT_EQ(now().cursor, 2);
        Push(QuitEvent());
    });
    ExpectInvariants();
}

TEST_F(Play, QuitFromTheMenuEndsTheLoopAndTheTicks)
{
    RunGameWith([] {
        Tap(BUTTON_START);
        Tap(BUTTON_UP);
        Tap(BUTTON_B);
        // No quit event: the loop must end by itself. A game that never ends
        // is ended, so that the test fails rather than hangs.
        if (!WaitFor([] { return done == 1; })) {
            ADD_FAILURE() << "Quit did not end the game";
            Push(QuitEvent());
        }
    });
    EXPECT_EQ(_currMenu, MENU_QUIT);
    const Uint32 ticks = TicksRun();
    SDL_Delay(4 * _timer);
    EXPECT_EQ(TicksRun(), ticks) << "no tick after Quit";
}

}  // namespace
