// One tick at a time: the play steps, the cursor, the card move and the menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game.h"
#include "input.h"
#include "menu.h"
#include "option.h"
#include "render.h"
#include "shell.h"
#include "support.h"

namespace {

// Gives the face-up row as card names, left to right, and only the numOfBadak slots in use, so a
// failed comparison prints both rows in readable form.
std::vector<std::string> Row()
{
    std::vector<std::string> row;
    for (int i = 0; i < numOfBadak; ++i)
        row.push_back(NameOf(pan[i]));
    return row;
}

// Each test starts from the same deal of seed 11: four cards in the row, 48 in the stock, nothing
// selected. The tests set the button flags and the selection directly and call RunOneTick, so they
// check the tick's steps without the event handling in front of them.
class Tick : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        StartSeeded(11);
    }
};

// One try at putting the card at index `selected` onto the card at index `cursor`. `covered` names
// the card that gets landed on and must turn up as the discard; it also decides which half of the
// test's expectations applies.
struct MoveCase {
    const char* name;
    std::vector<const char*> row;
    Sint16 selected, cursor;
    std::vector<std::string> rowAfter;  // the row unchanged when no move is allowed
    Sint16 cursorAfter;
    const char* covered;  // nullptr: no move
};

class Move : public Tick, public ::testing::WithParamInterface<MoveCase> { };

TEST_P(Move, SecondBMovesOnlyOntoAMatchOneOrThreeAway)
{
    const MoveCase& c = GetParam();
    LayRow(c.row);
    const int inPlay = numOfCard;
    // With a selection already in place, the B below counts as the second press, the one that
    // tries the move.
    setX = c.selected;
    mx = c.cursor;
    isBkey = 1;
    RunOneTick();

    EXPECT_EQ(Row(), c.rowAfter);
    EXPECT_EQ(mx, c.cursorAfter);
    EXPECT_EQ(isBkey, 0);
    if (c.covered) {
        EXPECT_EQ(setX, NO_SELECTION);
        EXPECT_EQ(dumy.suit, CardOf(c.covered).suit);
        EXPECT_EQ(dumy.rank, CardOf(c.covered).rank);
        EXPECT_EQ(numOfCard, inPlay - 1);
    } else {
        EXPECT_EQ(setX, c.selected) << "a B that makes no move keeps the selection";
        // No move means no discard: the row as laid starts with an empty one, and it must still be
        // empty here.
        EXPECT_EQ(dumy.suit, EMPTY_SUIT);
        EXPECT_EQ(numOfCard, inPlay);
    }
    ExpectInvariants();
}

// A move puts the selected card in the covered card's slot and then closes the gap it left, so a
// move to the right lands one index before the cursor. In ThreeRight, 5S goes from 0 onto 7S at 3
// and ends at 2, while the cursor stays at 3, now on KD. Where the shorter row no longer reaches
// the cursor, it steps back: four cards become three and 3 becomes 2. Two and four apart are
// refused even when the ranks match.
INSTANTIATE_TEST_SUITE_P(
    Distances, Move,
    ::testing::Values(
        MoveCase{
            "OntoItself", {"2H", "5S", "9D", "5C"}, 3, 3, {"2H", "5S", "9D", "5C"}, 3, nullptr},
        MoveCase{"OneLeftSameSuit", {"2H", "5S", "9C", "5C"}, 3, 2, {"2H", "5S", "5C"}, 2, "9C"},
        MoveCase{"OneLeftSameRank", {"2H", "5S", "5D", "9C"}, 2, 1, {"2H", "5D", "9C"}, 1, "5S"},
        MoveCase{
            "OneLeftNeither", {"2H", "5S", "9D", "4C"}, 3, 2, {"2H", "5S", "9D", "4C"}, 2, nullptr},
        MoveCase{"TwoLeftMatching",
                 {"2H", "5C", "9D", "5S"},
                 3,
                 1,
                 {"2H", "5C", "9D", "5S"},
                 1,
                 nullptr},
        MoveCase{"ThreeLeftSameRank", {"5S", "9D", "2H", "5C"}, 3, 0, {"5C", "9D", "2H"}, 0, "5S"},
        MoveCase{"FourLeftMatching",
                 {"5S", "9D", "2H", "KD", "5C"},
                 4,
                 0,
                 {"5S", "9D", "2H", "KD", "5C"},
                 0,
                 nullptr},
        MoveCase{"OneRightLandsBeforeTheCursor",
                 {"5S", "5C", "9D", "2H"},
                 0,
                 1,
                 {"5S", "9D", "2H"},
                 1,
                 "5C"},
        MoveCase{
            "ThreeRight", {"5S", "9D", "2H", "7S", "KD"}, 0, 3, {"9D", "2H", "5S", "KD"}, 3, "7S"},
        MoveCase{"OntoTheLastFromItsLeftBringsTheCursorBack",
                 {"2H", "9D", "5S", "5C"},
                 2,
                 3,
                 {"2H", "9D", "5S"},
                 2,
                 "5C"},
        MoveCase{"LastOntoOneBefore", {"2H", "9D", "5S", "5C"}, 3, 2, {"2H", "9D", "5C"}, 2, "5S"},
        MoveCase{"TwoCardsLeaveOne", {"2H", "2C"}, 1, 0, {"2C"}, 0, "2H"}),
    [](const ::testing::TestParamInfo<MoveCase>& param) { return std::string(param.param.name); });

TEST_F(Tick, FirstBSelectsTheCardUnderTheCursor)
{
    mx = 0;
    isBkey = 1;
    RunOneTick();
    EXPECT_EQ(setX, 0);
    EXPECT_EQ(isBkey, 0);
}

// The second B falls on the selected card itself, at distance 0, so it neither moves anything nor
// drops the selection.
TEST_F(Tick, OneCardInTheRowCanOnlyBeSelected)
{
    LayRow({"7H"});
    isBkey = 1;
    RunOneTick();
    EXPECT_EQ(setX, 0);
    isBkey = 1;
    RunOneTick();
    EXPECT_EQ(setX, 0);
    EXPECT_EQ(numOfBadak, 1);
    ExpectInvariants();
}

TEST_F(Tick, YDealsTheTopOfTheStockAndDropsTheSelection)
{
    // The stock deals from its end, so with 48 cards the top one is at index 47. It is read before
    // the tick because the deal takes it out of the stock.
    const Card top = deck[47];
    setX = 1;
    isYkey = 1;
    RunOneTick();
    EXPECT_EQ(numOfBadak, 5);
    EXPECT_EQ(numOfDeck, 47);
    EXPECT_EQ(pan[4].suit, top.suit);
    EXPECT_EQ(pan[4].rank, top.rank);
    EXPECT_EQ(setX, NO_SELECTION);
    EXPECT_EQ(isYkey, 0);
    ExpectInvariants();
}

TEST_F(Tick, YOnTheLastCardEmptiesTheStock)
{
    // All cards but the ace of hearts, 51 in the row, which leaves exactly one to deal.
    LayRow({"2H", "3H", "4H", "5H", "6H", "7H", "8H", "9H", "TH", "JH", "QH", "KH", "AD",
            "2D", "3D", "4D", "5D", "6D", "7D", "8D", "9D", "TD", "JD", "QD", "KD", "AS",
            "2S", "3S", "4S", "5S", "6S", "7S", "8S", "9S", "TS", "JS", "QS", "KS", "AC",
            "2C", "3C", "4C", "5C", "6C", "7C", "8C", "9C", "TC", "JC", "QC", "KC"});
    ASSERT_EQ(numOfDeck, 1);
    isYkey = 1;
    RunOneTick();
    EXPECT_EQ(numOfDeck, 0);
    EXPECT_EQ(isBack, 0);
    isYkey = 1;
    RunOneTick();
    EXPECT_EQ(numOfBadak, 52) << "an empty stock deals nothing";
    // Unlike a Y that deals, one that finds the stock empty does not use up its flag.
    EXPECT_EQ(isYkey, 1) << "and leaves Y set";
    ExpectInvariants();
}

// Shows that Y acts before B. The deal drops the selection of card 0, so B finds none and selects
// card 2. With B first, it would try a move two places away, fail, and the deal would then leave
// nothing selected.
TEST_F(Tick, YThenBInOneTickSelectsUnderTheCursor)
{
    setX = 0;
    mx = 2;
    isYkey = 1;
    isBkey = 1;
    RunOneTick();
    EXPECT_EQ(numOfBadak, 5);
    EXPECT_EQ(setX, 2);
}

// Flags set together (buttons held when the menu closes) act in the tick's
// order: A takes back the deal of the same tick, R hints from what B selected.
TEST_F(Tick, AAndRInOneTickActAfterTheOthers)
{
    // If A ran before Y, it would find nothing to take back in a fresh deal and the row would end
    // with five cards.
    isYkey = 1;
    isAkey = 1;
    RunOneTick();
    EXPECT_EQ(numOfBadak, 4) << "dealt, then taken back";
    EXPECT_EQ(numOfDeck, 48);
    LayRow({"5S", "9D", "2H", "5C"});
    mx = 0;
    isBkey = 1;
    isRkey = 1;
    RunOneTick();
    EXPECT_EQ(setX, 0);
    EXPECT_EQ(mx, 3) << "the 5S selected, then R to the 5C it can go onto";
}

// X runs after B: B selects the card under the cursor and X drops it again. The other order would
// leave it selected.
TEST_F(Tick, BThenXInOneTickLeavesNothingSelected)
{
    isBkey = 1;
    isXkey = 1;
    RunOneTick();
    EXPECT_EQ(setX, NO_SELECTION);
    EXPECT_EQ(isBkey + isXkey, 0);
}

// A cursor step in a row of `cards` cards: x and y are the direction held, `from` and `to` are
// indexes into the row.
struct CursorCase {
    const char* name;
    int cards;
    Sint16 from, selected;
    Sint8 x, y;
    Sint16 to;
};

class Cursor : public Tick, public ::testing::WithParamInterface<CursorCase> { };

TEST_P(Cursor, FollowsTheDirectionWithoutWrapping)
{
    const CursorCase& c = GetParam();
    // Only the count changes and no cards are laid, so the counts are out of step and
    // ExpectInvariants cannot be used here.
    numOfBadak = static_cast<Uint8>(c.cards);
    mx = c.from;
    setX = c.selected;
    moveX = c.x;
    moveY = c.y;
    SetMyPos();
    EXPECT_EQ(mx, c.to);
}

constexpr Sint16 none = NO_SELECTION;

// A line holds six cards, so up and down change the index by 6: 8 goes up to 2, while 4 cannot go
// down to 10 in a row of ten. In a diagonal the line step comes first: from 6, up gives 0 and left
// then has nowhere to go, where left first would end at 5. With a card selected, a step right from
// it or from beyond it is refused.
INSTANTIATE_TEST_SUITE_P(
    Moves, Cursor,
    ::testing::Values(CursorCase{"LeftStopsAtTheFirstCard", 10, 0, none, -1, 0, 0},
                      CursorCase{"RightStopsAtTheLastCard", 10, 9, none, 1, 0, 9},
                      CursorCase{"RightCrossesTheLineEnd", 10, 5, none, 1, 0, 6},
                      CursorCase{"UpOnTheFirstLineStays", 10, 4, none, 0, -1, 4},
                      CursorCase{"UpOneLine", 10, 8, none, 0, -1, 2},
                      CursorCase{"DownPastTheLastCardStays", 10, 4, none, 0, 1, 4},
                      CursorCase{"DownOneLine", 10, 3, none, 0, 1, 9},
                      CursorCase{"RightStopsOnTheSelection", 10, 2, 3, 1, 0, 3},
                      CursorCase{"RightFromTheSelectionStays", 10, 3, 3, 1, 0, 3},
                      CursorCase{"RightBeyondTheSelectionStays", 10, 7, 3, 1, 0, 7},
                      CursorCase{"DownAndLeftPastTheSelection", 10, 3, 3, -1, 1, 8},
                      CursorCase{"UpLeftFromTheSecondLine", 10, 6, none, -1, -1, 0},
                      CursorCase{"OneCardGoesNowhere", 1, 0, none, 1, 1, 0},
                      CursorCase{"SixteenWayStepsAreIgnored", 10, 4, none, 2, -2, 4}),
    [](const ::testing::TestParamInfo<CursorCase>& param) {
        return std::string(param.param.name);
    });

TEST_F(Tick, HeldDirectionMovesAtEveryTick)
{
    // LayRow leaves the cursor on the last card, index 5, so two ticks to the left bring it to 3.
    LayRow({"2H", "3H", "4H", "5H", "6H", "7H"});
    moveX = -1;
    RunOneTick();
    RunOneTick();
    EXPECT_EQ(mx, 3);
    EXPECT_EQ(moveX, -1) << "play never clears the direction";
}

class MenuTick : public Tick {
protected:
    void SetUp() override
    {
        Tick::SetUp();
        isMenu = 1;
    }
};

// The menu clears a direction once it has acted on it, where play keeps it. That is why the second
// tick, with nothing new pressed, stays on Quit.
TEST_F(MenuTick, StepsWrapAroundAndTakeOnePressEach)
{
    moveY = -1;
    isLEFTkey = 1;
    RunOneTick();
    EXPECT_EQ(_currMenu, MENU_QUIT);
    EXPECT_EQ(moveY, 0);
    EXPECT_EQ(isLEFTkey, 0);
    RunOneTick();
    EXPECT_EQ(_currMenu, MENU_QUIT) << "one step per press";
    moveY = 1;
    RunOneTick();
    EXPECT_EQ(_currMenu, MENU_NEW_GAME);
}

// The step is taken before the choice, so B acts on Quit. The other way round, it would open the
// Option page.
TEST_F(MenuTick, StepAndChoiceInOneTickChooseTheItemReached)
{
    _currMenu = MENU_OPTION;
    moveY = 1;
    isBkey = 1;
    RunOneTick();
    EXPECT_EQ(_currMenu, MENU_QUIT);
    EXPECT_EQ(done, 1);
}

TEST_F(MenuTick, OptionOpensItsPageAndLeavesThePlayButtons)
{
    // Select and B both choose an item, and one choice must clear both. Y belongs to play, so the
    // menu tick leaves its flag, the row and the selection alone.
    _currMenu = MENU_OPTION;
    isSelectKey = 1;
    isBkey = 1;
    isYkey = 1;
    setX = 2;
    RunOneTick();
    EXPECT_EQ(isMenu, 1);
    EXPECT_EQ(isOption, 1);
    EXPECT_EQ(isSelectKey + isBkey, 0) << "the press that chose Option is used up";
    EXPECT_EQ(isYkey, 1);
    EXPECT_EQ(numOfBadak, 4);
    EXPECT_EQ(setX, 2);

    // Still held when Start closes page and menu, Y acts at the first play tick.
    isMenu = 0;
    LeaveOption();
    RunOneTick();
    EXPECT_EQ(numOfBadak, 5);
    EXPECT_EQ(setX, NO_SELECTION) << "Y dealt";
    EXPECT_EQ(isYkey, 0);
}

TEST_F(MenuTick, NewGameDealsAfreshAndConsumesItsButton)
{
    LayRow({"2H", "3H", "4H", "5H", "6H", "7H"});
    setX = 1;
    // A used table, with six cards, a selection and a discard, so that each reset shows. KS is now
    // in two places, which is why the invariants are checked only after the new deal.
    dumy = CardOf("KS");
    _currMenu = MENU_NEW_GAME;
    isBkey = 1;
    RunOneTick();
    EXPECT_EQ(isMenu, 0);
    // Left set, the flag would select a card at the first play tick of the new game.
    EXPECT_EQ(isBkey, 0);
    EXPECT_EQ(numOfCard, 52);
    EXPECT_EQ(numOfBadak, 4);
    EXPECT_EQ(setX, NO_SELECTION);
    EXPECT_EQ(dumy.suit, EMPTY_SUIT);
    EXPECT_EQ(_currMenu, MENU_NEW_GAME);
    ExpectInvariants();
}

TEST_F(MenuTick, QuitEndsTheGameAndLeavesTheScreen)
{
    _currMenu = MENU_QUIT;
    isSelectKey = 1;
    // Fills the whole screen with one colour, so that a frame painted by the tick would show at
    // the pixel read below.
    FillRec(screen, 0, 0, 320, 240, 0x1234);
    RunOneTick();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(ScreenPixel(100, 100), 0x1234) << "no redraw after Quit";
}

}  // namespace
