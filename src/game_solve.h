// The search for a perfect game: from a table (the row, the stock in the
// order it will be dealt), a way to one card left with the stock empty, or
// the proof that there is none, or a stop at a budget. It is a plain
// calculation on its own copy of the table: no SDL calls, no game state, so
// that any thread may run it, and in slices, so that it can stop at any
// moment.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "game_rules.h"

// One step of a way: a deal from the stock, or the card at row place `from`
// moved onto the card at place `to`, places counted from 0 as the row stands
// just before the step.
struct SolveStep {
    Uint8 from;
    Uint8 to;
    bool IsDeal() const { return from == DEAL; }
    static constexpr Uint8 DEAL = 255;
    bool operator==(const SolveStep& o) const { return from == o.from && to == o.to; }
};

enum class SolveResult : Uint8 {
    SEARCHING,  // not finished yet: Run again
    PERFECT,    // Way() leads to one card
    NONE,       // no way to one card exists
    UNKNOWN     // the budget ran out first
};

// The ideas that make the search fast, each of which can be switched off to
// measure what it is worth. Every setting finds the same answers.
struct SolveIdeas {
    bool ordering = true;     // the moves that leave the most moves first
    bool failedTable = true;  // positions shown to fail are not searched again
    bool commuting = true;    // a move that could have come before a deal does
    bool loneCards = true;    // two cards that nothing can meet: no way
    bool mirror = true;       // with the stock empty, a row and its mirror are one
    bool restarts = true;     // fresh move orders, keeping what was shown to fail
};

class Solver {
public:
    // The table of positions shown to fail has 2^tableBits entries of 8
    // bytes; the default, 2 MB, keeps the whole search within 4 MB.
    explicit Solver(int tableBits = 18, SolveIdeas ideas = {});
    ~Solver();
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;

    // A new search of this table, at most `budget` positions in all. The
    // stock is given in deal order: stock[0] is dealt first.
    void Start(const std::vector<Card>& row, const std::vector<Card>& stock, std::uint64_t budget);
    // Searches up to `slice` more positions; SEARCHING while unfinished.
    SolveResult Run(std::uint64_t slice);
    // The search as far as it went: positions looked at so far.
    std::uint64_t Positions() const { return positions; }
    SolveResult Result() const { return result; }
    // The way found, once Run has returned PERFECT.
    const std::vector<SolveStep>& Way() const { return way; }
    // Bytes the search holds, all allocated by the constructor.
    static std::size_t MemoryBytes(int tableBits = 18);

private:
    struct Frame;
    void Restart();
    bool Expand(Frame& frame, bool afterDeal);
    std::uint64_t Key(const Frame& frame, bool afterDeal) const;
    bool Failed(std::uint64_t hash) const;
    void RememberFailed(std::uint64_t hash);

    SolveIdeas ideas;
    std::unique_ptr<std::uint64_t[]> failed;
    std::size_t failedMask;
    std::unique_ptr<Frame[]> frames;
    Uint8 stockCards[STOCK_SIZE];
    int stockSize = 0;
    int depth = -1;
    std::uint64_t positions = 0, budget = 0, restartAt = 0, restartLength = 0;
    std::uint32_t random = 1;
    std::uint64_t salt = 0;
    SolveResult result = SolveResult::NONE;
    std::vector<SolveStep> way;
};
