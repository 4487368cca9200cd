#include "game_solve.h"

#include <algorithm>
#include <cstring>

namespace {

// A card as one byte: suit x 13 + rank.
Uint8 Code(const Card& card)
{
    return static_cast<Uint8>(card.suit * 13 + card.rank);
}

// Whether two cards may go onto one another: the same suit or the same rank.
struct Meets {
    bool table[ROW_SIZE][ROW_SIZE];
    Meets()
    {
        for (int a = 0; a < ROW_SIZE; ++a)
            for (int b = 0; b < ROW_SIZE; ++b)
                table[a][b] = a / 13 == b / 13 || a % 13 == b % 13;
    }
};
const Meets meets;

// Moves a row of n cards offers: one for each card one or three places on
// of its suit or rank, counted once per pair.
int Mobility(const Uint8* row, int n)
{
    int moves = 0;
    for (int i = 0; i + 1 < n; ++i)
        moves += meets.table[row[i]][row[i + 1]] + (i + 3 < n && meets.table[row[i]][row[i + 3]]);
    return moves;
}

// FNV-1a over the count dealt and the row, then mixed so that the low bits
// that pick a bucket depend on every card.
std::uint64_t Hash(const Uint8* row, int n, int dealt, bool backward)
{
    const std::uint64_t prime = 0x100000001b3ULL;
    std::uint64_t h = (0xcbf29ce484222325ULL ^ static_cast<std::uint64_t>(dealt)) * prime;
    for (int i = 0; i < n; ++i)
        h = (h ^ row[backward ? n - 1 - i : i]) * prime;
    h ^= h >> 31;
    h *= 0xbf58476d1ce4e5b9ULL;
    return h ^ (h >> 29);
}

constexpr int MOST_STEPS = 4 * ROW_SIZE + 1;
constexpr int MOST_DEPTH = STOCK_SIZE + ROW_SIZE;  // 48 deals and 51 moves, and the start
constexpr int WAYS = 4;                            // entries looked at per hash
constexpr std::uint64_t FIRST_RESTART = 4000;

}  // namespace

// One position on the search's path and the steps from it still to try.
struct Solver::Frame {
    Uint8 row[ROW_SIZE];
    Uint8 n;
    Uint8 dealt;  // cards dealt from the stock so far
    Uint8 count, next;
    std::uint64_t hash;
    SolveStep steps[MOST_STEPS];
};

Solver::Solver(int tableBits, SolveIdeas searchIdeas)
    : ideas(searchIdeas), failed(new std::uint64_t[std::size_t{1} << tableBits]()),
      failedMask((std::size_t{1} << tableBits) - 1), frames(new Frame[MOST_DEPTH])
{
    way.reserve(MOST_DEPTH);
}

Solver::~Solver() = default;

std::size_t Solver::MemoryBytes(int tableBits)
{
    return (std::size_t{8} << tableBits) + sizeof(Frame) * MOST_DEPTH +
           sizeof(SolveStep) * MOST_DEPTH + sizeof(Solver);
}

void Solver::Start(const std::vector<Card>& row, const std::vector<Card>& stock,
                   std::uint64_t searchBudget)
{
    // Each search stamps its entries with a salt of its own, so that the
    // table needs no clearing: on the console, clearing 2 MB cost more than
    // a typical search.
    salt = (salt + 0x9e3779b97f4a7c15ULL) * 0xbf58476d1ce4e5b9ULL;
    salt ^= salt >> 31;
    Frame& root = frames[0];
    root.n = static_cast<Uint8>(row.size());
    for (size_t i = 0; i < row.size(); ++i)
        root.row[i] = Code(row[i]);
    stockSize = static_cast<int>(stock.size());
    for (int i = 0; i < stockSize; ++i)
        stockCards[i] = Code(stock[i]);
    root.dealt = 0;
    positions = 0;
    budget = searchBudget;
    restartLength = FIRST_RESTART;
    random = 1;
    way.clear();
    result = SolveResult::SEARCHING;
    if (root.n == 1 && stockSize == 0)
        result = SolveResult::PERFECT;
    else if (root.n == 0)
        result = SolveResult::NONE;
    else
        Restart();
}

void Solver::Restart()
{
    depth = 0;
    restartAt = positions + restartLength;
    restartLength *= 2;
    Frame& root = frames[0];
    root.hash = Key(root, false);
    if (!Expand(root, false))
        result = SolveResult::NONE;
}

// Right after a deal fewer steps are searched (see Expand), so a position
// has a key of its own for then. A row's mirror plays alike once the stock
// is empty, but not with the steps after a deal, which keep to its end.
std::uint64_t Solver::Key(const Frame& f, bool afterDeal) const
{
    const std::uint64_t forward = Hash(f.row, f.n, f.dealt, false);
    if (afterDeal && ideas.commuting)
        return forward ^ 0x9e3779b97f4a7c15ULL;
    if (ideas.mirror && f.dealt == stockSize)
        return std::min(forward, Hash(f.row, f.n, f.dealt, true));
    return forward;
}

bool Solver::Failed(std::uint64_t hash) const
{
    if (!ideas.failedTable)
        return false;
    const std::uint64_t* bucket =
        &failed[static_cast<std::size_t>(hash) & failedMask & ~std::size_t{WAYS - 1}];
    // 0 marks an empty entry: a stamp of 0 is never taken for a failure.
    const std::uint64_t stamp = hash ^ salt;
    for (int i = 0; i < WAYS; ++i)
        if (bucket[i] == stamp)
            return stamp != 0;
    return false;
}

void Solver::RememberFailed(std::uint64_t hash)
{
    if (!ideas.failedTable)
        return;
    // The newest first; the oldest of the bucket is let go.
    std::uint64_t* bucket =
        &failed[static_cast<std::size_t>(hash) & failedMask & ~std::size_t{WAYS - 1}];
    std::memmove(bucket + 1, bucket, (WAYS - 1) * sizeof bucket[0]);
    bucket[0] = hash ^ salt;
}

// Lists the steps from this position, the likeliest first; false when a
// perfect game is out of reach from it whatever is done.
bool Solver::Expand(Frame& f, bool afterDeal)
{
    const int n = f.n;
    if (ideas.loneCards) {
        // A card that no other card still in play meets can never move nor
        // be covered: it must be the last card, so two of them mean no way.
        int suits[4] = {}, ranks[13] = {};
        for (int i = 0; i < n; ++i)
            ++suits[f.row[i] / 13], ++ranks[f.row[i] % 13];
        for (int i = f.dealt; i < stockSize; ++i)
            ++suits[stockCards[i] / 13], ++ranks[stockCards[i] % 13];
        int lone = 0;
        for (int i = 0; i < n; ++i)
            lone += suits[f.row[i] / 13] == 1 && ranks[f.row[i] % 13] == 1;
        for (int i = f.dealt; i < stockSize; ++i)
            lone += suits[stockCards[i] / 13] == 1 && ranks[stockCards[i] % 13] == 1;
        if (lone > 1)
            return false;
    }
    int scores[MOST_STEPS];
    int count = 0;
    Uint8 after[ROW_SIZE];
    const auto add = [&](SolveStep step) {
        int score = 0;
        if (ideas.ordering) {
            if (step.IsDeal()) {
                std::memcpy(after, f.row, n);
                after[n] = stockCards[f.dealt];
                score = Mobility(after, n + 1);
            } else {
                // The row after the move: the moving card in the target's
                // place, its own place closed up.
                int k = 0;
                for (int i = 0; i < n; ++i)
                    if (i != step.from)
                        after[k++] = i == step.to ? f.row[step.from] : f.row[i];
                score = Mobility(after, n - 1);
            }
            score = score * 256 + static_cast<int>(random >> 24);
            random ^= random << 13;
            random ^= random >> 17;
            random ^= random << 5;
        }
        // Insertion by score, the best first.
        int at = count++;
        while (at > 0 && scores[at - 1] < score) {
            scores[at] = scores[at - 1];
            f.steps[at] = f.steps[at - 1];
            --at;
        }
        scores[at] = score;
        f.steps[at] = step;
    };
    for (int i = 0; i < n; ++i) {
        for (int away : {-3, -1, 1, 3}) {
            const int j = i + away;
            if (j < 0 || j >= n || !meets.table[f.row[i]][f.row[j]])
                continue;
            // Right after a deal, a move that leaves the dealt card alone
            // could have been made before it: that order is searched already.
            if (afterDeal && ideas.commuting && i != n - 1 && j != n - 1)
                continue;
            add(SolveStep{static_cast<Uint8>(i), static_cast<Uint8>(j)});
        }
    }
    if (f.dealt < stockSize)
        add(SolveStep{SolveStep::DEAL, 0});
    f.count = static_cast<Uint8>(count);
    f.next = 0;
    return true;
}

SolveResult Solver::Run(std::uint64_t slice)
{
    const std::uint64_t stop = positions + slice;
    while (result == SolveResult::SEARCHING) {
        if (depth < 0) {
            result = SolveResult::NONE;
            break;
        }
        if (positions >= budget) {
            result = SolveResult::UNKNOWN;
            break;
        }
        if (positions >= stop)
            break;
        if (ideas.restarts && positions >= restartAt) {
            Restart();
            continue;
        }
        Frame& f = frames[depth];
        if (f.next == f.count) {
            RememberFailed(f.hash);
            --depth;
            continue;
        }
        const SolveStep step = f.steps[f.next++];
        Frame& child = frames[depth + 1];
        ++positions;
        if (step.IsDeal()) {
            std::memcpy(child.row, f.row, f.n);
            child.row[f.n] = stockCards[f.dealt];
            child.n = static_cast<Uint8>(f.n + 1);
            child.dealt = static_cast<Uint8>(f.dealt + 1);
        } else {
            int k = 0;
            for (int i = 0; i < f.n; ++i)
                if (i != step.from)
                    child.row[k++] = i == step.to ? f.row[step.from] : f.row[i];
            child.n = static_cast<Uint8>(f.n - 1);
            child.dealt = f.dealt;
        }
        if (child.n == 1 && child.dealt == stockSize) {
            for (int d = 0; d <= depth; ++d)
                way.push_back(frames[d].steps[frames[d].next - 1]);
            result = SolveResult::PERFECT;
            break;
        }
        child.hash = Key(child, step.IsDeal());
        if (Failed(child.hash))
            continue;
        if (!Expand(child, step.IsDeal())) {
            RememberFailed(child.hash);
            continue;
        }
        ++depth;
    }
    return result;
}
