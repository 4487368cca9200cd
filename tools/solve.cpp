// accordion-solve: searches tables for a perfect game with the game's own
// search and prints what it found.
//
//   accordion-solve (--seed N | --seeds A-B | --cards "C1 ... C52" |
//                    --position "ROW / STOCK") [--budget N]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game_rules.h"
#include "game_solve.h"

namespace {

const char USAGE[] =
    "usage: accordion-solve TABLE [--budget N]\n"
    "  --seed N          the deal the game makes from seed N\n"
    "  --seeds A-B       the deals of seeds A to B, one after the other\n"
    "  --cards \"C1 ... C52\"  any deal: the first four cards the row, the rest the\n"
    "                    stock in the order it is dealt\n"
    "  --position \"ROW / STOCK\"  any table: the row left to right, then the\n"
    "                    stock in the order it is dealt (it may be empty)\n"
    "  --budget N        give up after N positions (default 100000000)\n"
    "Cards are two characters: rank A 2 3 4 5 6 7 8 9 T J Q K, suit H D S C.\n"
    "For each table: row, stock, result perfect|none|unknown, the way (Y a deal,\n"
    "M i j the card at row place i onto place j, counted from 0 as the row then\n"
    "stands), positions searched and milliseconds taken.\n";

// A letter's index here is the number stored in Card. Name and Parse both rely on it, so these
// orders must match the game's own: T is rank 9, S is suit 2.
const char RANKS[] = "A23456789TJQK";
const char SUITS[] = "HDSC";

[[noreturn]] void Fail(const std::string& message)
{
    std::fprintf(stderr, "accordion-solve: %s\n", message.c_str());
    std::exit(2);
}

std::string Name(const Card& card)
{
    return std::string{RANKS[card.rank], SUITS[card.suit]};
}

std::string Names(const std::vector<Card>& cards)
{
    std::string text;
    for (const Card& card : cards)
        text += " " + Name(card);
    return text;
}

// Reads cards separated by spaces and marks them in seen, which needs 52 slots. Passing one seen
// to two calls, as --position does for row and stock, catches a card given in both halves. Text
// without cards gives an empty list.
std::vector<Card> Parse(const std::string& text, std::vector<bool>& seen)
{
    std::vector<Card> cards;
    size_t at = 0;
    for (;;) {
        at = text.find_first_not_of(' ', at);
        if (at == std::string::npos)
            return cards;
        // The last name may have no space after it; find then returns npos, which min cuts to the
        // end of the text.
        const size_t end = std::min(text.find(' ', at), text.size());
        const std::string name = text.substr(at, end - at);
        const char* rank = name.size() == 2 ? std::strchr(RANKS, name[0]) : nullptr;
        const char* suit = name.size() == 2 ? std::strchr(SUITS, name[1]) : nullptr;
        // strchr also finds the closing zero of its string, so without the last two tests a zero
        // character would pass as rank 13 or suit 4.
        if (!rank || !suit || !name[0] || !name[1])
            Fail("'" + name + "' is not a card (AH, TC, KS)");
        const Card card{static_cast<Uint8>(suit - SUITS), static_cast<Uint8>(rank - RANKS)};
        // Slots run from 0 for AH to 51 for KC; 5D is 1 * 13 + 4 = 17.
        if (seen[card.suit * 13 + card.rank])
            Fail(name + " is there twice");
        seen[card.suit * 13 + card.rank] = true;
        cards.push_back(card);
        at = end;
    }
}

unsigned long Number(const std::string& text, const char* what)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    // strtoul accepts a minus sign and wraps to a large value, hence the test for it. Empty text
    // needs its own test, since *end is zero there too.
    if (text.empty() || text[0] == '-' || *end)
        Fail(std::string(what) + " must be a number, not '" + text + "'");
    return value;
}

// seed is text for printing, empty for a table typed in as cards. stock holds the next card to be
// dealt first.
struct Table {
    std::string seed;
    std::vector<Card> row, stock;
};

// DealFromGenerator leaves its deal in the shared pan and deck, so the cards are copied out before
// another seed overwrites them. srand comes first because it fixes the deal.
Table SeedTable(unsigned seed)
{
    srand(seed);
    DealFromGenerator();
    Table table{std::to_string(seed), std::vector<Card>(pan, pan + 4), {}};
    // deck is dealt from its high end, so walking it backwards gives the order Table wants.
    for (int i = STOCK_SIZE - 1; i >= 0; --i)
        table.stock.push_back(deck[i]);
    return table;
}

void Solve(Solver& solver, const Table& table, unsigned long budget)
{
    const auto begin = std::chrono::steady_clock::now();
    solver.Start(table.row, table.stock, budget);
    const SolveResult result = solver.Run(budget);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - begin)
                        .count();
    if (!table.seed.empty())
        std::printf("seed %s\n", table.seed.c_str());
    std::printf("row%s\nstock%s\n", Names(table.row).c_str(), Names(table.stock).c_str());
    std::printf("result %s\n", result == SolveResult::PERFECT ? "perfect"
                               : result == SolveResult::NONE  ? "none"
                                                              : "unknown");
    // Only a perfect result has a way to print. A deal, then place 1 onto place 0, reads "way Y M
    // 1 0".
    if (result == SolveResult::PERFECT) {
        std::string way = "way";
        for (const SolveStep& step : solver.Way())
            way += step.IsDeal()
                       ? " Y"
                       : " M " + std::to_string(step.from) + " " + std::to_string(step.to);
        std::printf("%s\n", way.c_str());
    }
    std::printf("positions %llu\nms %lld\n", static_cast<unsigned long long>(solver.Positions()),
                static_cast<long long>(ms));
    // Output to a pipe or file is buffered in blocks; flushing shows each finished table at once
    // during a long range.
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    // Tables are solved only after the last option is read, so --budget counts for all of them
    // wherever it stands, and a bad option stops the run before any search.
    std::vector<Table> tables;
    unsigned long first = 0, last = 0;
    bool seeds = false;
    unsigned long budget = 100000000;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (i + 1 >= argc)
            Fail(option == "--seed" || option == "--seeds" || option == "--cards" ||
                         option == "--position" || option == "--budget"
                     ? option + " needs a value"
                     : "unknown option '" + option + "' (see --help)");
        const std::string value = argv[++i];
        // Fresh for each option: two tables may share cards, but one table may not repeat any.
        std::vector<bool> seen(ROW_SIZE);
        if (option == "--seed") {
            tables.push_back(SeedTable(static_cast<unsigned>(Number(value, "--seed"))));
        } else if (option == "--seeds") {
            // The first dash splits the range: 3-7 gives 3 and 7, while -3-7 leaves an empty first
            // seed, which Number refuses.
            const size_t dash = value.find('-');
            if (dash == std::string::npos)
                Fail("--seeds takes a range A-B, not '" + value + "'");
            first = Number(value.substr(0, dash), "--seeds' first seed");
            last = Number(value.substr(dash + 1), "--seeds' last seed");
            if (last < first)
                Fail("--seeds: the range " + value + " is empty");
            // A range is kept as its two ends and dealt one seed at a time below, so a long one
            // takes no room in tables. A second --seeds replaces the first.
            seeds = true;
        } else if (option == "--cards") {
            const std::vector<Card> cards = Parse(value, seen);
            if (cards.size() != ROW_SIZE)
                Fail("--cards takes 52 cards, not " + std::to_string(cards.size()));
            tables.push_back({"", std::vector<Card>(cards.begin(), cards.begin() + 4),
                              std::vector<Card>(cards.begin() + 4, cards.end())});
        } else if (option == "--position") {
            const size_t slash = value.find('/');
            if (slash == std::string::npos || value.find('/', slash + 1) != std::string::npos)
                Fail("--position takes \"ROW / STOCK\", with one '/'");
            Table table{"", Parse(value.substr(0, slash), seen),
                        Parse(value.substr(slash + 1), seen)};
            if (table.row.empty())
                Fail("--position: the row has no card");
            tables.push_back(table);
        } else if (option == "--budget") {
            budget = Number(value, "--budget");
        } else {
            Fail("unknown option '" + option + "' (see --help)");
        }
    }
    if (tables.empty() && !seeds)
        Fail("no table: give --seed, --seeds, --cards or --position (see --help)");
    Solver solver;
    for (const Table& table : tables)
        Solve(solver, table, budget);
    // first and last both start at 0, so without the seeds test this would solve seed 0 when no
    // range was given. Both ends are included: 5-5 is one table.
    for (unsigned long seed = first; seeds && seed <= last; ++seed)
        Solve(solver, SeedTable(static_cast<unsigned>(seed)), budget);
    return 0;
}
