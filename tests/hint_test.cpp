// R leading the way the search found, through the real event handling and
// tick; what is known of a table coming back at once; Option's page saying
// where the game stands; and the search's thread: its priority and its end.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game.h"
#include "game_hint.h"
#include "input.h"
#include "layout.h"
#include "menu.h"
#include "option.h"
#include "support.h"

namespace {

class Lead : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        searchOn = true;
        movePause = 0;
    }
};

SolveResult Answer()
{
    SolveResult result = SolveResult::SEARCHING;
    WaitFor([&result] { return (result = TableStanding()) != SolveResult::SEARCHING; });
    return result;
}

// The top edge of the cursor's frame, and of the stock's place one pixel
// outside its card, as the frame would lie there; not the rounded corners,
// where what lies beneath shows.
std::vector<Uint16> CursorEdge()
{
    std::vector<Uint16> edge;
    for (int x = 4; x < ATLAS_CURSOR.w - 4; ++x)
        edge.push_back(ScreenPixel(RowCardX(mx) - 1 + x, RowCardY(mx) - 1));
    return edge;
}
std::vector<Uint16> StockEdge()
{
    std::vector<Uint16> edge;
    for (int x = 4; x < ATLAS_CURSOR.w - 4; ++x)
        edge.push_back(ScreenPixel(259 - 1 + x, 15 - 1));
    return edge;
}

// With the first answer in, the search is turned off: every table after it
// is known from the way alone. R alone finds the cards; the player only
// presses B and Y where R points.
TEST_F(Lead, RAloneLeadsAFreshDealToOneCard)
{
    for (unsigned seed : {1u, 8u}) {
        StartSeeded(seed);
        ASSERT_EQ(Answer(), SolveResult::PERFECT) << "seed " << seed;
        searchOn = false;
        int deals = 0;
        while (numOfCard > 1) {
            ASSERT_EQ(TableStanding(), SolveResult::PERFECT) << numOfCard << " cards in play";
            const Sint16 cursor = mx;
            Replay("R");
            if (dealShown) {
                EXPECT_EQ(mx, cursor) << "a deal shown leaves the cursor";
                EXPECT_EQ(StockEdge(), CursorEdge()) << "the stock framed as the cursor is";
                Replay("Y");
                EXPECT_EQ(dealShown, 0) << "until the next press";
                ++deals;
                continue;
            }
            const Sint16 card = mx;
            Replay("B R");
            ASSERT_EQ(setX, card);
            ASSERT_TRUE(MoveAllowed(setX, mx)) << "R goes on to the selected card's target";
            Replay("B");
        }
        EXPECT_EQ(numOfDeck, 0);
        EXPECT_EQ(deals, STOCK_SIZE);
        searchOn = true;
    }
}

TEST_F(Lead, ATakeBackBringsBackWhatWasKnownAtOnce)
{
    StartSeeded(3);
    ASSERT_EQ(Answer(), SolveResult::PERFECT);
    searchOn = false;
    // Two deals, which the way may not take next, then back to the deal.
    Replay("Y Y A A");
    EXPECT_EQ(numOfDeck, 48);
    EXPECT_EQ(TableStanding(), SolveResult::PERFECT);
    Replay("R");
    EXPECT_TRUE(dealShown || CanMove(mx)) << "R leads again";
}

// 2H 9D with the KC and the 5S to come: no card meets another, whatever is
// dealt when. The tables after it have no way either, without a search.
TEST_F(Lead, NoWayStaysNoWayAndRIsTheHintItWas)
{
    StartSeeded(3);
    LayRow({"2H", "9D"});
    numOfDeck = 2;
    deck[1] = Card{3, 12};
    deck[0] = Card{2, 4};
    numOfCard = 4;
    ASSERT_EQ(Answer(), SolveResult::NONE);
    searchOn = false;
    Replay("Y");
    EXPECT_EQ(TableStanding(), SolveResult::NONE);
    EXPECT_EQ(StandingLine(), "No perfect game is possible any more");
    mx = 0;
    Replay("R");
    EXPECT_EQ(mx, 0) << "no card can move: R stays";
    EXPECT_EQ(dealShown, 0);
}

TEST_F(Lead, ThePageShowsTheAnswerWhenItComes)
{
    searchOn = false;
    StartSeeded(7);
    isMenu = 1;
    OpenOption();
    EXPECT_EQ(StandingLine(), "Searching\xE2\x80\xA6");
    const std::vector<Uint16> searching = ScreenCopy();
    searchOn = true;
    ASSERT_EQ(Answer(), SolveResult::PERFECT);
    RunOneTick();
    EXPECT_EQ(StandingLine(), "A perfect game is still possible");
    EXPECT_NE(ScreenCopy(), searching);
}

// A table that keeps the search busy for seconds: 22 cards that rarely meet.
void LayHardTable()
{
    StartSeeded(1);
    const char* const row[] = {"KD", "7H"};
    const std::vector<const char*> stock = {"9H", "5H", "AD", "8D", "6H", "5D", "3H",
                                            "3S", "8C", "3D", "2S", "8H", "KS", "9S",
                                            "JD", "QS", "4H", "JH", "AC", "TC"};
    std::vector<const char*> names(row, row + 2);
    names.insert(names.end(), stock.begin(), stock.end());
    LayRow(names);
    // The last twenty back into the stock, the 9H to be dealt first.
    numOfBadak = 2;
    for (size_t i = 0; i < stock.size(); ++i)
        deck[stock.size() - 1 - i] = pan[2 + i];
    numOfDeck = static_cast<Uint8>(stock.size());
    numOfCard = 22;
}

std::vector<int> ThreadNiceValues()
{
    std::vector<int> nice;
    DIR* tasks = opendir("/proc/self/task");
    while (dirent* task = readdir(tasks)) {
        std::ifstream in(std::string("/proc/self/task/") + task->d_name + "/stat");
        std::string stat;
        if (task->d_name[0] == '.' || !std::getline(in, stat))
            continue;
        // The fields after the name in parentheses: nice is the 17th.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        for (int i = 0; i < 17; ++i)
            fields >> field;
        nice.push_back(std::stoi(field));
    }
    closedir(tasks);
    return nice;
}

TEST_F(Lead, TheSearchRunsAtTheLowestPriorityAndEndsAtOnce)
{
    const std::vector<int> niceBefore = ThreadNiceValues();
    LayHardTable();
    const auto lowest = std::count(niceBefore.begin(), niceBefore.end(), 19);
    EXPECT_EQ(TableStanding(), SolveResult::SEARCHING);
    std::vector<int> nice;
    WaitFor([&nice, lowest] {
        nice = ThreadNiceValues();
        return std::count(nice.begin(), nice.end(), 19) > lowest;
    });
    EXPECT_EQ(std::count(nice.begin(), nice.end(), 19), lowest + 1) << "one more thread at nice 19";
    SDL_Delay(50);
    EXPECT_EQ(TableStanding(), SolveResult::SEARCHING) << "the table keeps it busy";
    // Within one slice of the search's own work: 50 ms on the console. Its
    // work is counted in the process's CPU time, for the wall clock of a
    // thread at nice 19 on a busy machine says how busy the machine is; an
    // emulator is given five times that.
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    StopSearch();
    getrusage(RUSAGE_SELF, &after);
    const auto cpu = [](const rusage& r) {
        return std::chrono::seconds(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
               std::chrono::microseconds(r.ru_utime.tv_usec + r.ru_stime.tv_usec);
    };
    EXPECT_LT(cpu(after) - cpu(before), std::chrono::milliseconds(Emulated() ? 250 : 50));
    // Joined, the thread may still show in /proc for a moment, until the
    // kernel has let its task go.
    EXPECT_TRUE(WaitFor([&nice, lowest] {
        nice = ThreadNiceValues();
        return std::count(nice.begin(), nice.end(), 19) == lowest;
    })) << "no search thread left";
}

}  // namespace
