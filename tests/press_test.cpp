// Every press acts exactly once, in the order pressed, in the state the
// presses before it left: quick taps, taps of one button within a tick,
// presses around Start, a held stick in the menu, presses during a move's
// pause, and buttons held into the menu. Scripts of presses go through the
// real event handler and tick, one tick at a time, and the same scripts
// through the real event loop and timer thread with joystick events pushed
// into the queue 25 ms apart; the real-time checks count actions and ticks,
// not times.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game.h"
#include "input.h"
#include "menu.h"
#include "option.h"
#include "render.h"
#include "shell.h"
#include "sound.h"
#include "support.h"

namespace {

// A script of the player's hands: "Y" taps Y, "+Down" presses the stick down
// and "-Down" lets it go, "." lets one tick run. Unlike Replay's, a tap here
// is not followed by a tick, so that presses can be made within one tick,
// and the same script runs in real time, its inputs 25 ms apart. Buttons go
// by the names Replay's scripts give them (ButtonNamed).
struct Word {
    Uint8 button;
    bool press, release, tick;
};

std::vector<Word> Words(const std::string& script)
{
    std::vector<Word> words;
    std::istringstream in(script);
    for (std::string word; in >> word;) {
        if (word == ".") {
            words.push_back({0, false, false, true});
            continue;
        }
        const bool press = word[0] != '-', release = word[0] != '+';
        const std::string name = press && release ? word : word.substr(1);
        Uint8 button = 0;
        if (!ButtonNamed(name, button)) {
            ADD_FAILURE() << "no button is called " << name;
            continue;
        }
        words.push_back({button, press, release, false});
    }
    return words;
}

// Where a script leaves the game, in the order of OUTCOME_NAMES; -1 where a
// case does not care.
using Outcome = std::array<int, 8>;
const char* const OUTCOME_NAMES[] = {"menu open",        "page open", "menu item", "done",
                                     "cards in the row", "selected",  "cursor",    "sound on"};

Outcome Now()
{
    return {isMenu, isOption, _currMenu, done, numOfBadak, setX, mx, SoundIsOn()};
}

void ExpectOutcome(const Outcome& want, const Outcome& got)
{
    for (size_t i = 0; i < want.size(); ++i) {
        if (want[i] >= 0) {
            EXPECT_EQ(got[i], want[i]) << OUTCOME_NAMES[i];
        }
    }
}

struct ScriptCase {
    const char* name;
    const char* script;
    Sint16 selected;  // the selection before the script
    Outcome outcome;
};

std::ostream& operator<<(std::ostream& out, const ScriptCase& c)
{
    return out << c.name << ": " << c.script;
}

constexpr int ANY = -1;
constexpr int NONE = NO_SELECTION;

// The row is the seeded deal of the fixture with two more cards dealt, the
// cursor on its last card; the menu closed on New Game.
const ScriptCase scripts[] = {
    // Presses around Start act on the side of it they were made on.
    {"YThenStartDealsThenOpens", "Y Start . .", NONE, {1, 0, 0, 0, 7, NONE, 5, ANY}},
    {"YMadeInTheMenuDealsNothing", "Start Y Start . . .", NONE, {0, 0, 0, 0, 6, NONE, ANY, ANY}},
    {"BMadeInTheMenuSelectsNothing",
     "Start Down . B Start . . .",
     NONE,
     {0, 0, 1, 0, 6, NONE, ANY, ANY}},
    {"BMadeInTheMenuChoosesNewGame", "Start B Start . . .", NONE, {1, 0, 0, 0, 4, NONE, 3, ANY}},
    {"YHeldWhenTheMenuClosesDeals",
     "Start +Y Start . . -Y .",
     NONE,
     {0, 0, 0, 0, 7, ANY, ANY, ANY}},
    {"XHeldWhenTheMenuClosesDropsBeforeALaterB",
     "Start +X Start B . . . -X .",
     2,
     {0, 0, 0, 0, 6, 5, 5, ANY}},
    // Presses of different buttons act in the order made, in one tick or not.
    {"XThenBSelects", "X B . . .", 2, {0, 0, 0, 0, 6, 5, 5, ANY}},
    {"BThenXDrops", "B X . . .", NONE, {0, 0, 0, 0, 6, NONE, 5, ANY}},
    {"LeftThenBSelectsTheCardMovedTo", "Left B . . .", NONE, {0, 0, 0, 0, 6, 4, 4, ANY}},
    {"BThenYDealsAfterTheSelection", "B Y . . .", NONE, {0, 0, 0, 0, 7, NONE, 5, ANY}},
    // A held stick steps the menu once per press of it.
    {"DownHeldThenBChoosesOption",
     "Start . +Down . . B . . -Down .",
     NONE,
     {1, 1, 1, 0, ANY, ANY, ANY, 0}},
    {"OtherButtonsDoNotStepAgain",
     "Start . +Down . A . L . VolDown . R . Start . Start . -Down .",
     NONE,
     {1, 0, 1, 0, ANY, ANY, ANY, ANY}},
    {"AnotherDirectionDoesNotStepAgain",
     "Start . +Down . +Left . -Left . +Up . -Up . -Down .",
     NONE,
     {1, 0, 1, 0, ANY, ANY, ANY, ANY}},
    {"EachPressStepsOnce",
     "Start . Down . Down . +Down . -Down . Up .",
     NONE,
     {1, 0, 2, 0, ANY, ANY, ANY, ANY}},
    {"DownHeldInPlayDoesNotStepTheMenu",
     "+Down . . Start . . . -Down .",
     NONE,
     {1, 0, 0, 0, ANY, ANY, ANY, ANY}},
    {"DownHeldOnThePageBGoesBack",
     "Start . Down . B . +Down . . B . . -Down .",
     NONE,
     {1, 0, 1, 0, ANY, ANY, ANY, 0}},
};

// The table the scripts start from, on the fixtures' seeded deal.
void TwoMoreDealt()
{
    DealFromStock();
    DealFromStock();
    mx = 5;
}

class ScriptsOneTickAtATime : public GameTest, public ::testing::WithParamInterface<ScriptCase> {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        InitStick(0);
        StartSeeded(21);
        TwoMoreDealt();
    }
};

TEST_P(ScriptsOneTickAtATime, EndAsThePlayerMeant)
{
    setX = GetParam().selected;
    for (const Word& w : Words(GetParam().script)) {
        if (w.tick) {
            RunOneTick();
            // A Start closing the menu starts the timer; the ticks here run
            // one at a time.
            StopTicks();
            continue;
        }
        if (w.press)
            Press(w.button);
        if (w.release)
            Release(w.button);
        StopTicks();
    }
    ExpectOutcome(GetParam().outcome, Now());
    ExpectInvariants();
}

INSTANTIATE_TEST_SUITE_P(Presses, ScriptsOneTickAtATime, ::testing::ValuesIn(scripts),
                         [](const ::testing::TestParamInfo<ScriptCase>& param) {
                             return std::string(param.param.name);
                         });

class ScriptsInRealTime : public RealTimeGame, public ::testing::WithParamInterface<ScriptCase> {
protected:
    void SetUp() override
    {
        RealTimeGame::SetUp();
        TwoMoreDealt();
    }
};

TEST_P(ScriptsInRealTime, EndAsThePlayerMeant)
{
    setX = GetParam().selected;
    Outcome outcome{};
    RunGameWith([&] {
        for (const Word& w : Words(GetParam().script)) {
            if (w.tick) {
                AfterTicks(1);
                continue;
            }
            if (w.press)
                Push(ButtonEvent(w.button, true));
            if (w.release)
                Push(ButtonEvent(w.button, false));
            SDL_Delay(25);
        }
        AfterTicks(2);
        outcome = Locked(Now);
        Push(QuitEvent());
    });
    // A B that chose the menu's New Game deals from the clock.
    ExpectOutcome(GetParam().outcome, outcome);
}

INSTANTIATE_TEST_SUITE_P(Presses, ScriptsInRealTime, ::testing::ValuesIn(scripts),
                         [](const ::testing::TestParamInfo<ScriptCase>& param) {
                             return std::string(param.param.name);
                         });

class MovePause : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        InitStick(0);
        StartSeeded(21);
    }
};

TEST_F(MovePause, AMenuOpenedInThePauseIsOnTheFrameItEndsWith)
{
    LayRow({"5S", "9D", "2H", "5C"});
    setX = 0;  // the five of spades, three places left of the cursor
    movePause = 1000;
    PressAndRelease(BUTTON_B);
    std::thread tick(RunOneTick);
    // The tick lets go of the lock for the pause, so this sees the move.
    EXPECT_TRUE(WaitFor([] { return numOfCard == 51; }));
    const Uint8 openInThePause = Locked([] {
        PressAndRelease(BUTTON_START);
        return isMenu;
    });
    tick.join();
    EXPECT_EQ(openInThePause, 1) << "the B's release, which waits for the tick, holds Start back";
    EXPECT_EQ(isMenu, 1);
    const std::vector<Uint16> shown = ScreenCopy();
    DrawPan();
    ShowMenu(1);
    EXPECT_TRUE(shown == ScreenCopy()) << "the frame the pause ends with hides the menu";
}

class PlayPresses : public RealTimeGame {
protected:
    // The loop ends once the player's script has run.
    void RunGameWith(const std::function<void()>& player)
    {
        RealTimeGame::RunGameWith([&player] {
            player();
            Push(QuitEvent());
        });
    }
};

TEST_F(PlayPresses, BDuringTheMovePauseSelectsAtTheNextTick)
{
    LayRow({"5S", "9D", "2H", "5C"});
    setX = 0;  // the five of spades, three places left of the cursor
    // Long enough that the second press surely falls inside the pause.
    movePause = 1000;
    Uint32 pauseLeft = 0;
    Sint16 selected = NO_SELECTION;
    RunGameWith([&] {
        Tap(BUTTON_B);  // the move
        ASSERT_TRUE(WaitFor([] { return numOfCard == 51; }));
        const Uint32 moved = SDL_GetTicks();
        Tap(BUTTON_B);  // select the next card while the move is still shown
        Settle();
        pauseLeft = movePause - std::min(movePause, SDL_GetTicks() - moved);
        WaitFor([] { return setX != NO_SELECTION; });
        AfterTicks(2);
        selected = Locked([] { return setX; });
    });
    EXPECT_GT(pauseLeft, 0u) << "the press was handled after the pause, not during it";
    EXPECT_EQ(numOfBadak, 3);
    EXPECT_EQ(mx, 2);
    EXPECT_EQ(selected, 2) << "the B pressed during the pause selects the card under the cursor";
}

TEST_F(PlayPresses, PressesOfDifferentButtonsActInTheOrderPressed)
{
    Sint16 selected = NO_SELECTION;
    Uint8 row = 0;
    RunGameWith([&] {
        // Deal, deal, then select: the second deal must not drop the
        // selection, as it would if the B acted before it.
        Tap(BUTTON_Y);
        Tap(BUTTON_Y);
        Tap(BUTTON_B);
        AfterTicks(6);
        selected = Locked([] { return setX; });
        row = Locked([] { return numOfBadak; });
    });
    EXPECT_EQ(row, 6);
    EXPECT_EQ(selected, 3) << "B selected the card under the cursor after both deals";
}

TEST_F(PlayPresses, SelectHeldWhenTheMenuOpensChoosesNothing)
{
    LayRow({"2H", "3H", "4H", "5H", "6H", "7H"});
    Uint8 menuWithSelectHeld = 0, rowWithSelectHeld = 0, menuAfterSelect = 1, rowAfterSelect = 0;
    RunGameWith([&] {
        Push(ButtonEvent(BUTTON_SELECT, true));
        AfterTicks(2);
        Tap(BUTTON_START);
        AfterTicks(3);
        menuWithSelectHeld = Locked([] { return isMenu; });
        rowWithSelectHeld = Locked([] { return numOfBadak; });
        Push(ButtonEvent(BUTTON_SELECT, false));
        AfterTicks(2);
        Tap(BUTTON_SELECT);  // pressed in the menu, it chooses New Game
        AfterTicks(3);
        menuAfterSelect = Locked([] { return isMenu; });
        rowAfterSelect = Locked([] { return numOfBadak; });
    });
    EXPECT_EQ(menuWithSelectHeld, 1);
    EXPECT_EQ(rowWithSelectHeld, 6) << "the game in progress goes on";
    EXPECT_EQ(menuAfterSelect, 0);
    EXPECT_EQ(rowAfterSelect, 4) << "a new game was dealt";
}

TEST_F(PlayPresses, BHeldAfterOptionNeverChoosesAgain)
{
    Uint8 doneWithBHeld = 1, menuWithBHeld = 0, rowAfterClose = 0, reopenedOn = 0;
    Sint16 selectedAfterClose = NO_SELECTION;
    Sint8 quitByB = 0;
    RunGameWith([&] {
        Tap(BUTTON_START);
        Tap(BUTTON_DOWN);
        AfterTicks(2);
        Push(ButtonEvent(BUTTON_B, true));  // chooses Option, which opens its page
        AfterTicks(2);
        Tap(BUTTON_X);  // back to the menu, B still held
        AfterTicks(2);
        Tap(BUTTON_DOWN);  // onto Quit, B still held
        AfterTicks(3);
        doneWithBHeld = Locked([] { return done; });
        menuWithBHeld = Locked([] { return isMenu; });
        if (doneWithBHeld)
            return;

        // Y pressed in the menu and still held when it closes deals in play;
        // the B that chose Option was used up by it.
        Push(ButtonEvent(BUTTON_Y, true));
        AfterTicks(2);
        Tap(BUTTON_START);
        AfterTicks(3);
        rowAfterClose = Locked([] { return numOfBadak; });
        selectedAfterClose = Locked([] { return setX; });
        Push(ButtonEvent(BUTTON_Y, false));
        Push(ButtonEvent(BUTTON_B, false));
        AfterTicks(2);

        Tap(BUTTON_START);
        AfterTicks(2);
        reopenedOn = Locked([] { return _currMenu; });
        Tap(BUTTON_B);  // a fresh press chooses Quit
        quitByB = WaitFor([] { return done == 1; });
    });
    EXPECT_EQ(doneWithBHeld, 0) << "a held B reached Quit and quit";
    EXPECT_EQ(menuWithBHeld, 1);
    EXPECT_EQ(rowAfterClose, 5) << "the held Y dealt";
    EXPECT_EQ(selectedAfterClose, NO_SELECTION) << "Option used up the B that chose it";
    EXPECT_EQ(reopenedOn, MENU_QUIT) << "the menu reopens on the item last highlighted";
    EXPECT_EQ(quitByB, 1);
}

TEST_F(PlayPresses, AHeldDirectionStillMovesOnceATick)
{
    LayRow({"2H", "3H", "4H", "5H", "6H", "7H", "8H", "9H", "TH", "JH", "QH", "KH"});
    const int cursorBefore = mx;
    int moves = -1;
    Uint32 ticksHeld = 0;
    RunGameWith([&] {
        Push(ButtonEvent(BUTTON_LEFT, true));
        Settle();
        const Uint32 pressed = Locked(TicksRun);
        // Held for a few ticks, however slowly a loaded machine runs them.
        WaitFor([&] { return TicksRun() - pressed >= 4; });
        Push(ButtonEvent(BUTTON_LEFT, false));
        Settle();
        ticksHeld = Locked(TicksRun) - pressed;
        AfterTicks(3);
        moves = Locked([&] { return cursorBefore - mx; });
    });
    ASSERT_GE(ticksHeld, 3u) << "the ticks stalled";
    // One move a tick while it is held; a tick may begin between the press
    // and its count, or between the release and its count.
    EXPECT_GE(moves, static_cast<int>(std::min<Uint32>(ticksHeld - 1, 11)));
    EXPECT_LE(moves, static_cast<int>(ticksHeld + 1));
}

// A pattern of presses of one button: taps of one length with one gap
// between them, and how many actions they must give.
struct PressPattern {
    const char* name;
    Uint8 button;
    int taps;
    Uint32 holdMs, gapMs;
    int fewest, most;
};

std::ostream& operator<<(std::ostream& out, const PressPattern& pattern)
{
    return out << pattern.name;
}

class PlayPressPatterns : public PlayPresses,
                          public ::testing::WithParamInterface<PressPattern> { };

TEST_P(PlayPressPatterns, GiveOneActionAPress)
{
    const PressPattern& p = GetParam();
    LayRow({"2H", "3H", "4H", "5H", "6H", "7H", "8H", "9H", "TH", "JH", "QH", "KH"});
    const int rowBefore = numOfBadak;
    const int cursorBefore = mx;
    int actions = -1;
    RunGameWith([&] {
        AfterTicks(1);
        for (int i = 0; i < p.taps; ++i) {
            Push(ButtonEvent(p.button, true));
            if (p.holdMs)
                SDL_Delay(p.holdMs);
            Push(ButtonEvent(p.button, false));
            if (p.gapMs && i + 1 < p.taps)
                SDL_Delay(p.gapMs);
        }
        // Every press has had its tick, and three more show no extra action.
        AfterTicks(static_cast<Uint32>(p.taps) + 3);
        actions = Locked(
            [&] { return p.button == BUTTON_Y ? numOfBadak - rowBefore : cursorBefore - mx; });
    });
    EXPECT_GE(actions, p.fewest);
    EXPECT_LE(actions, p.most);
}

INSTANTIATE_TEST_SUITE_P(Taps, PlayPressPatterns,
                         ::testing::Values(
                             // Y deals once a press however long it is held.
                             PressPattern{"YTappedOnce", BUTTON_Y, 1, 0, 0, 1, 1},
                             PressPattern{"YTapOfTenMs", BUTTON_Y, 1, 10, 0, 1, 1},
                             PressPattern{"YHeldTwoAndAHalfTicks", BUTTON_Y, 1, 250, 0, 1, 1},
                             PressPattern{"YTwiceAtOnce", BUTTON_Y, 2, 0, 0, 2, 2},
                             PressPattern{"YTwiceTenMsApart", BUTTON_Y, 2, 5, 10, 2, 2},
                             PressPattern{"YTwiceThirtyMsApart", BUTTON_Y, 2, 10, 30, 2, 2},
                             PressPattern{"YTwiceSixtyMsApart", BUTTON_Y, 2, 10, 60, 2, 2},
                             PressPattern{"YTwiceATickApart", BUTTON_Y, 2, 10, 100, 2, 2},
                             PressPattern{"YTwiceATickAndABitApart", BUTTON_Y, 2, 10, 120, 2, 2},
                             PressPattern{"YThriceInAHundredMs", BUTTON_Y, 3, 10, 35, 3, 3},
                             PressPattern{"YThriceHeldJustUnderATick", BUTTON_Y, 3, 90, 10, 3, 3},
                             PressPattern{"YThriceHeldJustOverATick", BUTTON_Y, 3, 110, 20, 3, 3},
                             PressPattern{"YSixTimesAtOnce", BUTTON_Y, 6, 0, 0, 6, 6},
                             // Left moves once a tap; its taps are pushed press and release
                             // together, so that a late thread cannot turn a tap into a hold.
                             PressPattern{"LeftTappedOnce", BUTTON_LEFT, 1, 0, 0, 1, 1},
                             PressPattern{"LeftTwiceAtOnce", BUTTON_LEFT, 2, 0, 0, 2, 2},
                             PressPattern{"LeftTwiceThirtyMsApart", BUTTON_LEFT, 2, 0, 30, 2, 2},
                             PressPattern{"LeftTwiceATickApart", BUTTON_LEFT, 2, 0, 100, 2, 2},
                             PressPattern{"LeftThriceInAHundredMs", BUTTON_LEFT, 3, 0, 40, 3, 3}),
                         [](const ::testing::TestParamInfo<PressPattern>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
