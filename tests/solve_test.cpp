// The search for a perfect game: every way it finds is played through the
// game's own rules, and every "none" on small tables is checked against a
// plain search of every order of play.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game_rules.h"
#include "game_solve.h"
#include "support.h"

namespace {

void LayTable(const std::vector<Card>& row, const std::vector<Card>& stock)
{
    std::copy(row.begin(), row.end(), pan);
    // The stock's top card, dealt first, is the last of deck's.
    std::reverse_copy(stock.begin(), stock.end(), deck);
    numOfBadak = static_cast<Uint8>(row.size());
    numOfDeck = static_cast<Uint8>(stock.size());
    numOfCard = static_cast<Uint8>(row.size() + stock.size());
    isBack = stock.empty() ? 0 : 1;
    setX = NO_SELECTION;
    mx = 0;
}

// Plays the way as a player would, with Y and with B on one card and B on
// another, and checks that it ends with one card and the stock empty.
void ExpectWayPlaysToOneCard(const std::vector<Card>& row, const std::vector<Card>& stock,
                             const std::vector<SolveStep>& way)
{
    LayTable(row, stock);
    for (size_t s = 0; s < way.size(); ++s) {
        const SolveStep step = way[s];
        if (step.IsDeal()) {
            ASSERT_TRUE(isBack && numOfDeck > 0) << "step " << s << ": a deal from an empty stock";
            DealFromStock();
        } else {
            ASSERT_LT(step.from, numOfBadak) << "step " << s;
            ASSERT_LT(step.to, numOfBadak) << "step " << s;
            ASSERT_TRUE(MoveAllowed(step.from, step.to))
                << "step " << s << ": " << int(step.from) << " onto " << int(step.to);
            setX = step.from;
            mx = step.to;
            MoveSelectedCard();
        }
    }
    EXPECT_EQ(numOfBadak, 1);
    EXPECT_EQ(numOfDeck, 0);
    EXPECT_EQ(numOfCard, 1);
}

std::vector<Card> SeedRow(unsigned seed, std::vector<Card>& stock)
{
    srand(seed);
    DealFromGenerator();
    stock.clear();
    for (int i = STOCK_SIZE - 1; i >= 0; --i)
        stock.push_back(deck[i]);
    return std::vector<Card>(pan, pan + 4);
}

bool Meet(const Card& a, const Card& b)
{
    return a.suit == b.suit || a.rank == b.rank;
}

// Every order of deals and moves, with no idea of the solver's but the
// memory of rows already shown to fail.
bool PlainPerfect(const std::vector<Card>& row, const std::vector<Card>& stock, size_t dealt,
                  std::set<std::string>& failed)
{
    if (row.size() == 1 && dealt == stock.size())
        return true;
    std::string key(1, static_cast<char>(dealt));
    for (const Card& card : row)
        key += static_cast<char>(card.suit * 13 + card.rank);
    if (failed.count(key))
        return false;
    for (size_t i = 0; i < row.size(); ++i)
        for (size_t j = 0; j < row.size(); ++j) {
            const size_t away = i > j ? i - j : j - i;
            if ((away != 1 && away != 3) || !Meet(row[i], row[j]))
                continue;
            std::vector<Card> next = row;
            next[j] = row[i];
            next.erase(next.begin() + static_cast<long>(i));
            if (PlainPerfect(next, stock, dealt, failed))
                return true;
        }
    if (dealt < stock.size()) {
        std::vector<Card> next = row;
        next.push_back(stock[dealt]);
        if (PlainPerfect(next, stock, dealt + 1, failed))
            return true;
    }
    failed.insert(key);
    return false;
}

SolveResult Solve(Solver& solver, const std::vector<Card>& row, const std::vector<Card>& stock,
                  std::uint64_t budget = 100000000)
{
    solver.Start(row, stock, budget);
    return solver.Run(budget);
}

TEST(Solve, EveryWayFromTheFirstDealsPlaysToOneCard)
{
    Solver solver;
    // Under an emulator a fifth of them, at the same cost in time.
    const unsigned seeds = Emulated() ? 60 : 300;
    for (unsigned seed = 1; seed <= seeds; ++seed) {
        std::vector<Card> stock;
        const std::vector<Card> row = SeedRow(seed, stock);
        ASSERT_EQ(Solve(solver, row, stock), SolveResult::PERFECT) << "seed " << seed;
        ExpectWayPlaysToOneCard(row, stock, solver.Way());
        if (HasFatalFailure() || HasFailure()) {
            ADD_FAILURE() << "seed " << seed;
            return;
        }
    }
}

// Small random tables, up to 14 cards, with and without a stock: the search
// agrees with the plain one, and so it does with each of its ideas off.
TEST(Solve, SmallTablesAgreeWithThePlainSearch)
{
    std::vector<SolveIdeas> settings(7);
    settings[1].ordering = false;
    settings[2].failedTable = false;
    settings[3].commuting = false;
    settings[4].loneCards = false;
    settings[5].mirror = false;
    settings[6].restarts = false;
    // A small table of failed positions, so that it fills and lets go.
    std::vector<std::unique_ptr<Solver>> solvers;
    for (const SolveIdeas& ideas : settings)
        solvers.push_back(std::make_unique<Solver>(14, ideas));
    std::mt19937 random(28);
    int perfect = 0, none = 0;
    const int rounds = Emulated() ? 250 : 1000;
    for (int round = 0; round < rounds; ++round) {
        std::vector<Card> cards;
        for (Uint8 suit = 0; suit < 4; ++suit)
            for (Uint8 rank = 0; rank < 13; ++rank)
                cards.push_back(Card{suit, rank});
        std::shuffle(cards.begin(), cards.end(), random);
        // Few suits and ranks make more meetings, and more perfect games.
        if (round % 2)
            std::stable_partition(cards.begin(), cards.end(),
                                  [](const Card& c) { return c.suit < 2 && c.rank < 7; });
        const size_t size = 2 + random() % 13;
        const size_t inStock = round % 3 == 0 ? 0 : random() % (size - 1);
        const std::vector<Card> row(cards.begin(),
                                    cards.begin() + static_cast<long>(size - inStock));
        const std::vector<Card> stock(cards.begin() + static_cast<long>(size - inStock),
                                      cards.begin() + static_cast<long>(size));
        std::set<std::string> failed;
        const bool expected = PlainPerfect(row, stock, 0, failed);
        (expected ? perfect : none) += 1;
        // Some ideas alone keep a search of 14 cards short: the rest are
        // put to the smaller tables.
        for (size_t s = 0; s < (size <= 9 ? solvers.size() : 1); ++s) {
            const SolveResult result = Solve(*solvers[s], row, stock);
            ASSERT_EQ(result, expected ? SolveResult::PERFECT : SolveResult::NONE)
                << "setting " << s << ", round " << round;
            if (expected)
                ExpectWayPlaysToOneCard(row, stock, solvers[s]->Way());
            ASSERT_FALSE(HasFailure()) << "setting " << s << ", round " << round;
        }
    }
    // Both answers are well represented.
    EXPECT_GT(perfect, rounds / 10);
    EXPECT_GT(none, rounds / 10);
}

TEST(Solve, SlicesOfOnePositionFindWhatOneRunFinds)
{
    std::vector<Card> stock;
    const std::vector<Card> row = SeedRow(7, stock);
    Solver whole, sliced;
    ASSERT_EQ(Solve(whole, row, stock), SolveResult::PERFECT);
    sliced.Start(row, stock, 100000000);
    std::uint64_t runs = 0;
    while (sliced.Run(1) == SolveResult::SEARCHING)
        ++runs;
    EXPECT_EQ(sliced.Result(), SolveResult::PERFECT);
    EXPECT_EQ(sliced.Way(), whole.Way());
    EXPECT_EQ(sliced.Positions(), whole.Positions());
    EXPECT_GE(runs + 1, sliced.Positions());
}

TEST(Solve, GivesUpAtItsBudget)
{
    std::vector<Card> stock;
    const std::vector<Card> row = SeedRow(7, stock);
    Solver solver;
    EXPECT_EQ(Solve(solver, row, stock, 10), SolveResult::UNKNOWN);
    EXPECT_EQ(solver.Positions(), 10u);
}

TEST(Solve, TablesThatNeedNoSearch)
{
    Solver solver;
    const Card ace{0, 0}, two{0, 1}, king{1, 12};
    EXPECT_EQ(Solve(solver, {ace}, {}), SolveResult::PERFECT);
    EXPECT_TRUE(solver.Way().empty());
    EXPECT_EQ(Solve(solver, {ace}, {two}), SolveResult::PERFECT);
    EXPECT_EQ(solver.Way().size(), 2u);
    ExpectWayPlaysToOneCard({ace}, {two}, solver.Way());
    EXPECT_EQ(Solve(solver, {ace, king}, {}), SolveResult::NONE);
}

// 5D 4D 5H with one card dealt is not 6D 4D 5H with two dealt: a table of
// failed positions that took one for the other missed this perfect game.
TEST(Solve, TellsTheCountDealtFromTheRow)
{
    Solver solver;
    const std::vector<Card> row = {{0, 4}, {1, 4}, {1, 3}}, stock = {{0, 6}, {1, 5}};
    ASSERT_EQ(Solve(solver, row, stock), SolveResult::PERFECT);
    ExpectWayPlaysToOneCard(row, stock, solver.Way());
}

TEST(Solve, HoldsAtMostFourMegabytes)
{
    EXPECT_LE(Solver::MemoryBytes(), 4u << 20);
}

struct ToolRun {
    int status;
    std::string output, errors;
};

ToolRun RunSolveTool(const std::string& arguments)
{
    const ScopedDir dir;
    const std::string errors = dir / "solve-errors.txt";
    const std::string command = ProgramCommand(SOLVE_PROGRAM) + " " + arguments + " 2> " + errors;
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, got);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output, FileText(errors)};
}

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

std::vector<Card> ToolCards(const std::vector<std::string>& words)
{
    const std::string ranks = "A23456789TJQK", suits = "HDSC";
    std::vector<Card> cards;
    for (size_t i = 1; i < words.size(); ++i)
        cards.push_back(Card{static_cast<Uint8>(suits.find(words[i][1])),
                             static_cast<Uint8>(ranks.find(words[i][0]))});
    return cards;
}

// The tool's own words for each table, and a way that plays to one card
// from the row and stock it prints.
TEST(SolveTool, PrintsAWayThatPlaysFromTheTableItPrints)
{
    const ToolRun run = RunSolveTool("--seeds 1-3 --position 'AH 2H KH / 3H'");
    ASSERT_EQ(run.status, 0) << run.errors;
    std::istringstream in(run.output);
    std::vector<std::vector<std::string>> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(Words(line));
    // The position first, then the three seeds: seven lines each, and the
    // position's six, with no seed line.
    ASSERT_EQ(lines.size(), 6u + 3 * 7);
    for (size_t at = 0; at < lines.size();) {
        const bool seed = lines[at][0] == "seed";
        if (seed)
            ++at;
        ASSERT_EQ(lines[at][0], "row");
        ASSERT_EQ(lines[at + 1][0], "stock");
        EXPECT_EQ(ToolCards(lines[at]).size() + ToolCards(lines[at + 1]).size(), seed ? 52u : 4u);
        ASSERT_EQ(lines[at + 2], (std::vector<std::string>{"result", "perfect"}));
        ASSERT_EQ(lines[at + 3][0], "way");
        std::vector<SolveStep> way;
        const std::vector<std::string>& w = lines[at + 3];
        for (size_t i = 1; i < w.size(); ++i) {
            if (w[i] == "Y") {
                way.push_back({SolveStep::DEAL, 0});
            } else {
                ASSERT_EQ(w[i], "M");
                way.push_back({static_cast<Uint8>(std::stoi(w[i + 1])),
                               static_cast<Uint8>(std::stoi(w[i + 2]))});
                i += 2;
            }
        }
        ExpectWayPlaysToOneCard(ToolCards(lines[at]), ToolCards(lines[at + 1]), way);
        EXPECT_EQ(lines[at + 4][0], "positions");
        EXPECT_EQ(lines[at + 5][0], "ms");
        at += 6;
    }
}

// The deal of a seed, given as its 52 cards, is the same table.
TEST(SolveTool, TakesADealAsItsCards)
{
    const ToolRun seed = RunSolveTool("--seed 5");
    ASSERT_EQ(seed.status, 0) << seed.errors;
    const size_t row = seed.output.find("row ") + 4;
    const std::string rowCards = seed.output.substr(row, seed.output.find('\n', row) - row);
    const size_t stock = seed.output.find("stock ") + 6;
    const std::string stockCards = seed.output.substr(stock, seed.output.find('\n', stock) - stock);
    const ToolRun cards = RunSolveTool("--cards '" + rowCards + " " + stockCards + "'");
    ASSERT_EQ(cards.status, 0) << cards.errors;
    // All but the seed's line and the time.
    const auto table = [](const std::string& output) {
        const size_t from = output.find("row ");
        return output.substr(from, output.find("\nms ") - from);
    };
    EXPECT_EQ(table(cards.output), table(seed.output));
}

TEST(SolveTool, SaysNoneAndUnknown)
{
    ToolRun run = RunSolveTool("--position 'AH KD /'");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("\nresult none\npositions "), std::string::npos) << run.output;
    run = RunSolveTool("--seed 5 --budget 3");
    EXPECT_NE(run.output.find("\nresult unknown\npositions 3\n"), std::string::npos) << run.output;
}

TEST(SolveTool, BadInputGetsOneLineAndStatusTwo)
{
    for (const char* arguments :
         {"", "--seed", "--seed x", "--seeds 5", "--seeds 9-2", "--cards 'AH 2H'",
          "--cards 'AH AH'", "--position 'AH 1H /'", "--position 'AH 2H'", "--position ' / AH'",
          "--position 'AH / 2H / 3H'", "--frobnicate 1", "--budget -4 --seed 1"}) {
        const ToolRun run = RunSolveTool(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(run.output, "") << arguments;
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << arguments;
        EXPECT_EQ(run.errors.rfind("accordion-solve: ", 0), 0u) << arguments << ": " << run.errors;
    }
}

}  // namespace
