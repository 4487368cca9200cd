// A takes back, R hints: the rules through the real event handling and tick,
// and a whole game played out and then taken back to its fresh deal.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game.h"
#include "input.h"
#include "menu.h"
#include "render.h"
#include "shell.h"
#include "support.h"

namespace {

// Everything a deal or a move may change, and the selection.
struct Table {
    Card row[ROW_SIZE];
    Card stock[STOCK_SIZE];
    Card discard;
    Uint8 inRow, inStock, inPlay;
    Sint16 cursor, selected;
    Sint8 back;
};

Table TableNow()
{
    Table t;
    std::memcpy(t.row, pan, sizeof pan);
    std::memcpy(t.stock, deck, sizeof deck);
    t.discard = dumy;
    t.inRow = numOfBadak;
    t.inStock = numOfDeck;
    t.inPlay = numOfCard;
    t.cursor = mx;
    t.selected = setX;
    t.back = isBack;
    return t;
}

// What differs between two tables, or nothing.
std::string Differences(const Table& want, const Table& got)
{
    std::string d;
    if (std::memcmp(want.row, got.row, sizeof want.row))
        d += " row";
    if (std::memcmp(want.stock, got.stock, sizeof want.stock))
        d += " stock";
    if (want.discard.suit != got.discard.suit || want.discard.rank != got.discard.rank)
        d += " discard";
    if (want.inRow != got.inRow || want.inStock != got.inStock || want.inPlay != got.inPlay)
        d += " counts";
    if (want.cursor != got.cursor)
        d += " cursor " + std::to_string(want.cursor) + " != " + std::to_string(got.cursor);
    if (want.selected != got.selected)
        d += " selection";
    if (want.back != got.back)
        d += " isBack";
    return d;
}

void TapAndTick(Uint8 button)
{
    Press(button);
    Release(button);
    RunOneTick();
}

class TakeBackAndHint : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        InitStick(0);
        movePause = 0;
        StartSeeded(11);
    }
};

struct HintCase {
    const char* name;
    std::vector<const char*> row;
    Sint16 selected, cursor;
    Sint16 cursorAfter;  // the cursor unchanged: no card to show
};

class Hints : public TakeBackAndHint, public ::testing::WithParamInterface<HintCase> { };

TEST_P(Hints, RGoesToTheNextCardThatCanMoveAndChangesNothingElse)
{
    const HintCase& c = GetParam();
    LayRow(c.row);
    setX = c.selected;
    mx = c.cursor;
    const Table before = TableNow();
    TapAndTick(BUTTON_R);

    Table expected = before;
    expected.cursor = c.cursorAfter;
    EXPECT_EQ(Differences(expected, TableNow()), "");
    EXPECT_EQ(isRkey, 0);
    ExpectInvariants();
}

constexpr Sint16 none = NO_SELECTION;

// 5C and KC, one apart of a suit, are the only cards of this row that can move.
const std::vector<const char*> TWO_MOVABLE = {"2H", "5S", "9D", "5C", "KC", "7H"};
// With 5C selected, 5S three to its left and 5H one to its right take it.
const std::vector<const char*> TWO_TARGETS = {"5S", "9D", "2H", "5C", "5H", "8D"};

INSTANTIATE_TEST_SUITE_P(
    Cases, Hints,
    ::testing::Values(HintCase{"RightwardsFromTheCursor", TWO_MOVABLE, none, 0, 3},
                      HintCase{"OnFromAMovableCardToTheNext", TWO_MOVABLE, none, 3, 4},
                      HintCase{"RoundPastTheEndOfTheRow", TWO_MOVABLE, none, 5, 3},
                      HintCase{"RoundFromTheLastMovable", TWO_MOVABLE, none, 4, 3},
                      HintCase{"NoCardCanMove", {"2H", "5S", "9D", "KC"}, none, 1, 1},
                      HintCase{"OneCardAlone", {"QD"}, none, 0, 0},
                      HintCase{"SelectedToItsTargetOnTheRight", TWO_TARGETS, 3, 3, 4},
                      HintCase{"SelectedRoundToItsTargetOnTheLeft", TWO_TARGETS, 3, 4, 0},
                      HintCase{"SelectedPassesOverItself", TWO_TARGETS, 3, 2, 4},
                      HintCase{"SelectedStaysOnItsOnlyTarget", {"5S", "9D", "2H", "5C"}, 0, 3, 3},
                      HintCase{"SelectedWithNoTarget", {"5S", "9D", "2H", "KC"}, 0, 1, 1},
                      // Another pair that could move is no target of the selected card.
                      HintCase{"SelectedIgnoresOtherPairs", {"5S", "9D", "9C", "KC"}, 0, 0, 0}),
    [](const ::testing::TestParamInfo<HintCase>& param) { return std::string(param.param.name); });

TEST_F(TakeBackAndHint, AHeldRHintsOncePerPress)
{
    LayRow(TWO_MOVABLE);
    mx = 0;
    Press(BUTTON_R);
    for (int i = 0; i < 5; ++i)
        RunOneTick();
    EXPECT_EQ(mx, 3) << "one step for the press, however long it is held";
    Release(BUTTON_R);
    TapAndTick(BUTTON_R);
    EXPECT_EQ(mx, 4) << "the next press steps again";
}

TEST_F(TakeBackAndHint, NothingToTakeBackChangesNothing)
{
    const Table fresh = TableNow();
    TapAndTick(BUTTON_A);
    EXPECT_EQ(Differences(fresh, TableNow()), "");
    EXPECT_EQ(isAkey, 0);

    // New Game forgets what there was to take back.
    TapAndTick(BUTTON_Y);
    TapAndTick(BUTTON_Y);
    isMenu = 1;
    _currMenu = MENU_NEW_GAME;
    TapAndTick(BUTTON_B);
    ASSERT_EQ(isMenu, 0);
    const Table newGame = TableNow();
    TapAndTick(BUTTON_A);
    EXPECT_EQ(Differences(newGame, TableNow()), "");
}

// Plays a seeded game out through the buttons as a player using the hints
// would: R, and where it finds a card, B on it, R to its target and B; where
// it finds none, Y. Then A, step by step, must walk back through every table
// the game had before each deal and move, to the fresh deal.
TEST_F(TakeBackAndHint, AWholeGameTakenBackStepByStep)
{
    // A long game of 97 deals and moves, the last two made with the stock empty.
    StartSeeded(8);
    const Table fresh = TableNow();
    struct Step {
        Table before;
        bool deal;
        std::vector<Uint16> frame;  // as shown before a deal
    };
    std::vector<Step> steps;
    for (;;) {
        TapAndTick(BUTTON_R);
        if (CanMove(mx)) {
            TapAndTick(BUTTON_B);
            TapAndTick(BUTTON_R);
            ASSERT_TRUE(MoveAllowed(setX, mx)) << "the hint shows where the selected card can go";
            steps.push_back({TableNow(), false, {}});
            TapAndTick(BUTTON_B);
            ASSERT_EQ(numOfCard, steps.back().before.inPlay - 1) << "moved";
        } else if (numOfDeck) {
            steps.push_back({TableNow(), true, ScreenCopy()});
            TapAndTick(BUTTON_Y);
        } else {
            break;
        }
    }
    ASSERT_EQ(steps.size(), 97u);
    ASSERT_EQ(steps.back().before.inStock, 0);
    ExpectInvariants();

    for (size_t depth = steps.size(); depth-- > 0;) {
        TapAndTick(BUTTON_A);
        Table expected = steps[depth].before;
        expected.selected = NO_SELECTION;
        ASSERT_EQ(Differences(expected, TableNow()), "")
            << "taking back step " << depth << (steps[depth].deal ? ", a deal" : ", a move");
        ExpectInvariants();
        if (steps[depth].deal) {
            EXPECT_TRUE(ScreenCopy() == steps[depth].frame)
                << "the frame before deal " << depth << ": stock, discard, count";
        }
    }
    // The fresh deal, with the cursor where the first hint put it.
    Table freshDeal = fresh;
    freshDeal.cursor = steps.front().before.cursor;
    EXPECT_EQ(Differences(freshDeal, TableNow()), "");
    TapAndTick(BUTTON_A);
    EXPECT_EQ(Differences(freshDeal, TableNow()), "") << "nothing before the fresh deal";
}

// A perfect game makes the most steps a game can: 48 deals and 51 moves, each
// card dealt going onto the one before it. A takes every one of them back, the
// first deal's too, to the fresh deal.
TEST_F(TakeBackAndHint, APerfectGameTakenBackAllTheWay)
{
    // Each card shares a suit or a rank with the one before it: hearts up,
    // diamonds down, spades up, clubs down.
    std::vector<Card> order;
    for (Uint8 suit = 0; suit < 4; ++suit)
        for (int i = 0; i < 13; ++i)
            order.push_back({suit, static_cast<Uint8>(suit % 2 ? 12 - i : i)});
    for (int i = 0; i < 4; ++i)
        pan[i] = order[static_cast<size_t>(i)];
    // The stock deals from its end.
    for (int i = 0; i < STOCK_SIZE; ++i)
        deck[STOCK_SIZE - 1 - i] = order[static_cast<size_t>(4 + i)];
    ExpectInvariants();
    const Table fresh = TableNow();

    std::vector<Table> before;
    auto moveSecondOntoFirst = [&before] {
        mx = 1;
        TapAndTick(BUTTON_B);
        mx = 0;
        before.push_back(TableNow());
        TapAndTick(BUTTON_B);
    };
    for (int i = 0; i < 3; ++i)
        moveSecondOntoFirst();
    while (numOfDeck) {
        before.push_back(TableNow());
        TapAndTick(BUTTON_Y);
        moveSecondOntoFirst();
    }
    ASSERT_EQ(numOfCard, 1) << "a perfect game";
    ASSERT_EQ(before.size(), 99u);

    for (size_t depth = before.size(); depth-- > 0;) {
        TapAndTick(BUTTON_A);
        Table expected = before[depth];
        expected.selected = NO_SELECTION;
        ASSERT_EQ(Differences(expected, TableNow()), "") << "taking back step " << depth;
    }
    // The fresh deal, with the cursor where the first move left it.
    Table freshDeal = fresh;
    freshDeal.cursor = before.front().cursor;
    EXPECT_EQ(Differences(freshDeal, TableNow()), "") << "the fresh deal";
    TapAndTick(BUTTON_A);
    EXPECT_EQ(Differences(freshDeal, TableNow()), "") << "nothing before the fresh deal";
}

}  // namespace
