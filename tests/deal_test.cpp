// The deal and the start of a game.
#include <gtest/gtest.h>

#include <set>

#include "game.h"
#include "menu.h"
#include "support.h"

namespace {

class Deal : public GameTest { };

TEST_F(Deal, DealsFiftyTwoDifferentCards)
{
    for (unsigned seed : {1u, 2u, 77u, 123456u}) {
        StartSeeded(seed);
        ExpectInvariants();
        for (Uint8 flag : set)
            EXPECT_EQ(flag, 1);
    }
}

TEST_F(Deal, StartSetsUpAFreshGame)
{
    Start();
    EXPECT_EQ(isBack, 1);
    EXPECT_EQ(dumy.suit, EMPTY_SUIT);
    // The 52 cards are split: 48 still in the deck and 4 in numOfBadak.
    EXPECT_EQ(numOfDeck, 48);
    EXPECT_EQ(numOfCard, 52);
    EXPECT_EQ(numOfBadak, 4);
    EXPECT_EQ(setX, NO_SELECTION);
    EXPECT_EQ(mx, 3);
    ExpectInvariants();
}

TEST_F(Deal, StartInMidGameRestoresEverything)
{
    StartSeeded(5);
    // A game played down to an empty stock, a discard and a selection.
    for (int i = 0; i < 48; ++i)
        pan[numOfBadak++] = deck[--numOfDeck];
    // These values differ from a fresh game's, so a field that Start() left alone would fail
    // below. The two menu fields are set for the opposite reason: they must survive.
    isBack = 0;
    numOfBadak = 40;
    numOfCard = 40;
    dumy = Card{2, 9};
    setX = 7;
    mx = 30;
    isMenu = 1;
    _currMenu = 2;

    Start();
    EXPECT_EQ(isBack, 1);
    EXPECT_EQ(dumy.suit, EMPTY_SUIT);
    EXPECT_EQ(dumy.rank, 9) << "the rank byte of the discard is left as it was";
    EXPECT_EQ(numOfDeck, 48);
    EXPECT_EQ(numOfCard, 52);
    EXPECT_EQ(numOfBadak, 4);
    EXPECT_EQ(setX, NO_SELECTION);
    EXPECT_EQ(mx, 3);
    EXPECT_EQ(isMenu, 1) << "the menu state is not the deal's";
    EXPECT_EQ(_currMenu, 2);
    ExpectInvariants();
}

TEST(DealSeedTest, FromFiveReadings)
{
    const Uint32 readings[5] = {7, 11, 13, 100, 30};
    // The product of the first three readings plus the fourth divided by the fifth, rounded down:
    // 1001 + 100 / 30 = 1004.
    EXPECT_EQ(DealSeed(readings), 7u * 11u * 13u + 3u);
    const Uint32 wrapping[5] = {100000, 100000, 3, 9, 4};
    // The product, 30000000000, does not fit 32 bits; it wraps to 4230196224, and 9 / 4 adds 2.
    EXPECT_EQ(DealSeed(wrapping), Uint32(100000u * 100000u * 3u + 2u));
}

TEST(DealSeedTest, FifthReadingZeroStillDeals)
{
    // The fifth reading is the divisor, so a zero there must not reach the division.
    const Uint32 readings[5] = {0, 0, 0, 0, 0};
    EXPECT_EQ(DealSeed(readings), 0u);
}

}  // namespace
