// The game at play. Replays: a script of buttons (Replay, support.h) goes
// through the real event handling with the ticks run one at a time, from a
// seeded deal, and ends on the expected state and a committed golden frame. The real program, its
// event loop on the main thread and its tick on SDL's timer thread with joystick events pushed into
// the queue, for what only time shows: the tick rate, taps shorter than a tick, the end of the
// ticks after Quit.
#include <gtest/gtest.h>

#include <functional>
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
// directly (the commands are in tests/golden/frames.txt); the game reaches
// each of them here through the player's own buttons. Every script starts from the
// deal of seed 7: KD KC TD 8S in the row, the cursor on the 8S, and the stock
// dealing KH 9H JS 7D 6H 7H 2S 7C AS 9D and on.
INSTANTIATE_TEST_SUITE_P(
    Games, Replays,
    ::testing::Values(
        ReplayCase{"NothingPressed", 7, "", 4, 48, 3, none, "fresh.png"},
        // Eight dealt, then down a line from the 8S onto the 7H, selected.
        ReplayCase{"DealEightSelectDownALine", 7, "Y*8 @8S Down @7H B", 12, 40, 9, 9,
                   "selected-under-cursor.png"},
        // The KD onto the KC to its right: the cursor stops on the selection
        // going right, so it goes down a line and back left.
        ReplayCase{"MoveOntoTheCardToTheRight", 7, "Y*10 Left*3 @KD B Down Left*5 @KC B", 13, 38, 1,
                   none, "discard.png"},
        // The whole stock dealt, the 4D onto the 8D beside it (suit), the KC
        // onto the KD (rank), and the cursor over to the QS.
        ReplayCase{"DealOutThenTwoMoves", 7,
                   "Y*48 Down*7 Left*2 @4D B Left @8D B Up*7 Right @KC B Left @KD B "
                   "Down*6 Right*4 @QS",
                   50, 0, 40, none, "empty-stock.png"},
        // Left held for five ticks: five cards, from the 7H to the KH.
        ReplayCase{"AHeldDirectionMovesAtEveryTick", 7, "Y*8 Down @7H Left+5 @KH", 12, 40, 4, none,
                   nullptr},
        // The 8S selected, X drops it, and the cursor goes left past it freely.
        ReplayCase{"XDropsTheSelection", 7, "Y*2 @8S B Left @TD X Left @KC", 6, 46, 1, none,
                   nullptr},
        // The 8S selected; the deal of the KH drops the selection.
        ReplayCase{"YDropsTheSelection", 7, "@8S B Left*2 @KC Y", 5, 47, 1, none, nullptr},
        // All 48 dealt, then two more Y that find the stock empty.
        ReplayCase{"EmptyStockDealsNothing", 7, "Y*50", 52, 0, 3, none, nullptr},
        // A takes back, as far as the fresh deal and no further.
        ReplayCase{"DealTakenBack", 7, "Y A", 4, 48, 3, none, "fresh.png"},
        ReplayCase{"EveryDealTakenBack", 7, "Y*48 A*49", 4, 48, 3, none, "fresh.png"},
        // The KD onto the KC taken back: the cursor on the KC as it was, and
        // the same move made again.
        ReplayCase{"MoveTakenBackAndMadeAgain", 7,
                   "Y*10 Left*3 @KD B Down Left*5 @KC B A @KC Left @KD B Down Left*5 @KC B", 13, 38,
                   1, none, "discard.png"},
        // The two moves made with the stock empty, then the last deal.
        ReplayCase{"MovesThenADealTakenBack", 7,
                   "Y*48 Down*7 Left*2 @4D B Left @8D B Up*7 Right @KC B Left @KD B "
                   "Down*6 Right*4 @QS A @KD A @8D A @8S",
                   51, 1, 3, none, nullptr},
        // The deal of the 7H taken back drops its selection.
        ReplayCase{"SelectionDroppedByATakeBack", 7, "Y*8 Down @7H B A @8S", 11, 41, 3, none,
                   nullptr},
        // Y's flag stays set on an empty stock: the card A puts back is dealt again.
        ReplayCase{"AYHeldOnTheEmptyStockDealsWhatATakesBack", 7,
                   "Y*48 hold:Y tick A tick release:Y", 52, 0, 3, none, nullptr},
        ReplayCase{"TakeBackInTheMenuDoesNothing", 7, "Y Start A Start", 5, 47, 3, none, nullptr},
        ReplayCase{"TakeBackOnOptionsPageDoesNothing", 7, "Y Start Down B A X Start", 5, 47, 3,
                   none, nullptr},
        // R steps through the cards that can move, round the row.
        ReplayCase{"HintsThenSelect", 7, "Y*8 R @KH R @9H R @JS R @6H R @7H B", 12, 40, 9, 9,
                   "selected-under-cursor.png"},
        ReplayCase{"HintsRoundTheRow", 7, "Y*8 R*6 @KD", 12, 40, 0, none, nullptr},
        ReplayCase{"AHeldHintStepsOnce", 7, "Y*8 R+5 @KH", 12, 40, 4, none, nullptr},
        // Pressed before a tick has run, A and R act after the presses made
        // before them and before those made after them, one a tick.
        ReplayCase{"AMoveAndATakeBackPressedTogether", 7,
                   "Y*10 Left*3 @KD B Down Left*5 @KC hold:B release:B hold:A release:A tick*2", 14,
                   38, 1, none, nullptr},
        ReplayCase{"ATakeBackAndASelectionPressedTogether", 7,
                   "Y*10 Left*3 @KD B Down Left*5 @KC hold:A release:A hold:B release:B tick*2", 13,
                   39, 3, 3, nullptr},
        ReplayCase{"AHintAndASelectionPressedTogether", 7,
                   "Y*8 hold:R release:R hold:B release:B tick*2 @KH", 12, 40, 4, 4, nullptr},
        ReplayCase{"ASelectionAndAHintPressedTogether", 7,
                   "Y*8 hold:B release:B hold:R release:R tick*2 @JS", 12, 40, 6, 3, nullptr},
        // With the 7H selected, R goes to where it can go.
        ReplayCase{"HintToWhereTheSelectedCardGoes", 7, "Y*8 Down @7H B R @6H", 12, 40, 8, 9,
                   nullptr}),
    [](const ::testing::TestParamInfo<ReplayCase>& param) {
        return std::string(param.param.name);
    });

class MenuReplay : public Replays { };

// Seed 21's game (KH JS TH KC in the row) with the 6S dealt onto it, then
// the menu stepped through, Option's page, New Game and Quit; no card moves.
TEST_F(MenuReplay, StartStepsChoosesAndQuits)
{
    StartSeeded(21);
    Replay("Y Start");
    EXPECT_EQ(isMenu, 1) << "Start opens the menu";
    EXPECT_EQ(_currMenu, MENU_NEW_GAME);
    Replay("Up");
    EXPECT_EQ(_currMenu, MENU_QUIT) << "up from the top wraps";
    Replay("Down Down B");
    EXPECT_EQ(_currMenu, MENU_OPTION);
    EXPECT_EQ(isOption, 1) << "Option opens its page";
    EXPECT_EQ(numOfBadak, 5);
    Replay("X");
    EXPECT_EQ(isOption, 0) << "X goes back to the menu";
    EXPECT_EQ(isMenu, 1);

    Replay("Up Select");
    EXPECT_EQ(isMenu, 0) << "New Game closes the menu";
    EXPECT_EQ(numOfBadak, 4);
    EXPECT_EQ(numOfDeck, 48);
    EXPECT_EQ(numOfCard, 52);
    ExpectInvariants();

    Replay("Start Down Down");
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
