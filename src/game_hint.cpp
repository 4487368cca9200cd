#include "game_hint.h"

#include <SDL_thread.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "shared.h"

Uint8 dealShown;
bool searchOn = true;

namespace {

// A search gives up after this many positions: a few seconds on a desktop.
// A fresh deal takes a few thousand.
constexpr std::uint64_t SEARCH_BUDGET = 20000000;
// Positions between two looks at whether the search is still wanted: some
// 1 000 to 2 500 instructions each on the console, so a slice is under 2 ms
// there and well under a millisecond on a desktop.
constexpr std::uint64_t SLICE = 64;
// Tables remembered at most: one game meets fewer, and the memory they take
// stays within a few hundred KB, on the console too.
constexpr size_t MOST_KNOWN = 200;

// A table as a key: the row, a byte no card has, then the stock in deal
// order.
constexpr char ROW_END = 100;
struct Table {
    std::vector<Card> row, stock;
    std::string Key() const
    {
        std::string key;
        for (const Card& card : row)
            key += static_cast<char>(card.suit * 13 + card.rank);
        key += ROW_END;
        for (const Card& card : stock)
            key += static_cast<char>(card.suit * 13 + card.rank);
        return key;
    }
};

struct Known {
    std::string table;
    SolveResult result;
    std::vector<SolveStep> way;  // from this table, when PERFECT
};

// Everything below is shared by the tick and the search's thread: under
// `lock`, but for `asked` and `quit`, which the search reads between slices.
SDL_mutex* lock;
SDL_cond* wake;
SDL_Thread* thread;
std::atomic<Uint32> asked;
std::atomic<bool> quit;
Table wanted;
Table current;
std::string currentKey;
Known standing{"", SolveResult::SEARCHING, {}};
bool currentAsked;
// Set, under `lock`, when memory ran out in the search's thread: it has ended.
bool gaveUp;
std::unordered_map<std::string, Known> known;

Table TableNow()
{
    Table table{std::vector<Card>(pan, pan + numOfBadak), {}};
    for (int i = numOfDeck - 1; i >= 0; --i)
        table.stock.push_back(deck[i]);
    return table;
}

// The table's own bytes as SearchTable last saw them: most ticks change
// nothing, and telling so from these costs far less than building a key.
struct Seen {
    Card row[ROW_SIZE];
    Card stock[STOCK_SIZE];
    Uint8 rowCards, stockCards;
};
Seen seen;

bool TableMoved()
{
    if (seen.rowCards == numOfBadak && seen.stockCards == numOfDeck &&
        std::memcmp(seen.row, pan, sizeof seen.row) == 0 &&
        std::memcmp(seen.stock, deck, sizeof seen.stock) == 0)
        return false;
    std::memcpy(seen.row, pan, sizeof seen.row);
    std::memcpy(seen.stock, deck, sizeof seen.stock);
    seen.rowCards = numOfBadak;
    seen.stockCards = numOfDeck;
    return true;
}

const Known* Lookup(const std::string& key)
{
    const auto found = known.find(key);
    return found == known.end() ? nullptr : &found->second;
}

void Remember(Known k)
{
    if (known.size() >= MOST_KNOWN)
        known.clear();
    std::string key = k.table;
    known.emplace(std::move(key), std::move(k));
}

// A way found is known from every table along it. Worked out by the search's
// thread before it takes the lock.
std::vector<Known> Along(Table table, SolveResult result, const std::vector<SolveStep>& way)
{
    std::vector<Known> tables = {{table.Key(), result, way}};
    for (size_t s = 0; result == SolveResult::PERFECT && s < way.size(); ++s) {
        const SolveStep step = way[s];
        if (step.IsDeal()) {
            table.row.push_back(table.stock.front());
            table.stock.erase(table.stock.begin());
        } else {
            table.row[step.to] = table.row[step.from];
            table.row.erase(table.row.begin() + step.from);
        }
        tables.push_back(
            {table.Key(), result, std::vector<SolveStep>(way.begin() + s + 1, way.end())});
    }
    return tables;
}

// Whether `later` comes from `earlier` by deals and moves: fewer cards in
// play, or as many with fewer in the stock, and the stock's last cards the
// same.
bool Follows(const Table& later, const Table& earlier)
{
    const size_t laterCards = later.row.size() + later.stock.size();
    const size_t earlierCards = earlier.row.size() + earlier.stock.size();
    if (laterCards > earlierCards || later.stock.size() > earlier.stock.size() ||
        (laterCards == earlierCards && later.stock.size() == earlier.stock.size()))
        return false;
    return std::equal(
        later.stock.begin(), later.stock.end(),
        earlier.stock.end() - static_cast<long>(later.stock.size()),
        [](const Card& a, const Card& b) { return a.suit == b.suit && a.rank == b.rank; });
}

// The search's hold on `lock`, let go however the search ends.
class Hold {
public:
    Hold() { Take(); }
    ~Hold()
    {
        if (held_)
            Release();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    void Take()
    {
        SDL_mutexP(lock);
        held_ = true;
    }
    void Release()
    {
        held_ = false;
        SDL_mutexV(lock);
    }

private:
    bool held_ = false;
};

void Searching()
{
    // The lowest priority: the tick, the sound and the event loop come first.
    setpriority(PRIO_PROCESS, 0, 19);
    Solver solver;
    Hold hold;
    // Asked for at least once before the thread starts.
    Uint32 answered = 0;
    while (!quit) {
        if (answered == asked) {
            SDL_CondWait(wake, lock);
            continue;
        }
        const Uint32 job = asked;
        const Table table = wanted;
        hold.Release();
        solver.Start(table.row, table.stock, SEARCH_BUDGET);
        SolveResult result;
        while ((result = solver.Run(SLICE)) == SolveResult::SEARCHING && asked == job && !quit) {
        }
        // An answer for a table left meanwhile still serves a take-back.
        std::vector<Known> learnt;
        if (result != SolveResult::SEARCHING)
            learnt = Along(table, result, solver.Way());
        hold.Take();
        answered = job;
        for (Known& k : learnt)
            Remember(std::move(k));
        if (const Known* now = Lookup(currentKey))
            standing = *now;
    }
}

int Search(void*)
{
    // Nothing may be thrown out of a thread's entry. Without the search the
    // game plays on as it did before it had one, R hinting at a card that
    // can move: nothing of the game is lost, and the tables stand unknown.
    try {
        Searching();
    } catch (const std::bad_alloc&) {
        SDL_mutexP(lock);
        gaveUp = true;
        if (standing.result == SolveResult::SEARCHING)
            standing.result = SolveResult::UNKNOWN;
        SDL_mutexV(lock);
        printf("The search for a perfect game ran out of memory and has stopped\n");
        fflush(stdout);
    }
    return 0;
}

}  // namespace

void SearchTable()
{
    if (!lock) {
        lock = SDL_CreateMutex();
        wake = SDL_CreateCond();
        if (!lock || !wake)
            OutOfMemory("the search for a perfect game");
    }
    // currentAsked is the tick's own: a table met while the search was off
    // still goes on to be asked for.
    if (!TableMoved() && (currentAsked || !searchOn))
        return;
    Table now = TableNow();
    std::string key = now.Key();
    SDL_mutexP(lock);
    if (key != currentKey) {
        const bool noWayBefore = standing.result == SolveResult::NONE && Follows(now, current);
        currentKey = key;
        current = std::move(now);
        if (const Known* k = Lookup(key)) {
            standing = *k;
        } else if (noWayBefore) {
            // No way from a table means none from what follows it.
            Remember({key, SolveResult::NONE, {}});
            standing = {key, SolveResult::NONE, {}};
        } else if (gaveUp) {
            standing = {key, SolveResult::UNKNOWN, {}};
        } else {
            standing = {key, SolveResult::SEARCHING, {}};
            currentAsked = false;
        }
    }
    // A table that came while the search was off is searched once it is on.
    if (searchOn && !currentAsked && standing.result == SolveResult::SEARCHING) {
        currentAsked = true;
        wanted = current;
        ++asked;
        if (!thread) {
            quit = false;
            thread = SDL_CreateThread(Search, nullptr);
        }
        SDL_CondSignal(wake);
    }
    SDL_mutexV(lock);
}

SolveResult TableStanding()
{
    SearchTable();
    SDL_mutexP(lock);
    const SolveResult result = standing.result;
    SDL_mutexV(lock);
    return result;
}

bool LeadTheWay()
{
    SearchTable();
    SDL_mutexP(lock);
    const bool wayKnown = standing.result == SolveResult::PERFECT && !standing.way.empty();
    const SolveStep next = wayKnown ? standing.way.front() : SolveStep{};
    SDL_mutexV(lock);
    if (!wayKnown)
        return false;
    if (next.IsDeal()) {
        dealShown = 1;
    } else if (setX == NO_SELECTION) {
        mx = next.from;
    } else if (setX == next.from) {
        mx = next.to;
    } else {
        return false;
    }
    return true;
}

void StopSearch()
{
    if (!thread)
        return;
    SDL_mutexP(lock);
    quit = true;
    SDL_CondSignal(wake);
    SDL_mutexV(lock);
    SDL_WaitThread(thread, nullptr);
    thread = nullptr;
    // The next table is searched afresh.
    SDL_mutexP(lock);
    currentKey.clear();
    SDL_mutexV(lock);
}
