// The search for a perfect game, measured: fresh deals of seeds 1-1000 on the
// calling core, and then what each idea of the search is worth, with that
// idea off, over the first 200 of them.
//
//   accordion-solve-bench [--seeds A-B] [--no-ideas]
//
// It is single-threaded and times its own CPU time: the figures are those of
// one core, on a busy machine too.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "game_rules.h"
#include "game_solve.h"

namespace {

constexpr std::uint64_t BUDGET = 100000000;
// With an idea off a search can take minutes; the comparison stops sooner.
constexpr std::uint64_t IDEA_BUDGET = 2000000;
constexpr unsigned IDEA_SEEDS = 200;

struct Run {
    double ms;
    std::uint64_t positions;
    SolveResult result;
};

template <typename T> T Quantile(std::vector<T> values, double q)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1,
                           static_cast<size_t>(q * static_cast<double>(values.size())))];
}

// The time this thread has run, not the clock's: on a shared machine other
// programs' turns on the core do not count.
double CpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

std::vector<Run> Measure(Solver& solver, unsigned first, unsigned last, std::uint64_t budget)
{
    std::vector<Run> runs;
    for (unsigned seed = first; seed <= last; ++seed) {
        srand(seed);
        DealFromGenerator();
        const std::vector<Card> row(pan, pan + 4);
        std::vector<Card> stock;
        for (int i = STOCK_SIZE - 1; i >= 0; --i)
            stock.push_back(deck[i]);
        const double begun = CpuMs();
        solver.Start(row, stock, budget);
        const SolveResult result = solver.Run(budget);
        const double took = CpuMs() - begun;
        runs.push_back({took, solver.Positions(), result});
    }
    return runs;
}

void Report(const char* name, const std::vector<Run>& runs)
{
    std::vector<double> ms;
    std::vector<std::uint64_t> positions;
    size_t perfect = 0, none = 0;
    for (const Run& run : runs) {
        ms.push_back(run.ms);
        positions.push_back(run.positions);
        perfect += run.result == SolveResult::PERFECT;
        none += run.result == SolveResult::NONE;
    }
    std::printf(
        "%-22s perfect %5.1f %% (none %zu, unknown %zu)  ms median %7.2f p99 %8.2f max %8.2f"
        "  positions median %8llu p99 %9llu\n",
        name, 100.0 * static_cast<double>(perfect) / static_cast<double>(runs.size()), none,
        runs.size() - perfect - none, Quantile(ms, 0.5), Quantile(ms, 0.99), Quantile(ms, 1.0),
        static_cast<unsigned long long>(Quantile(positions, 0.5)),
        static_cast<unsigned long long>(Quantile(positions, 0.99)));
}

}  // namespace

int main(int argc, char** argv)
{
    unsigned first = 1, last = 1000;
    bool ideas = true;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seeds") && i + 1 < argc &&
            std::sscanf(argv[i + 1], "%u-%u", &first, &last) == 2 && first <= last) {
            ++i;
        } else if (!std::strcmp(argv[i], "--no-ideas")) {
            ideas = false;
        } else {
            std::fprintf(stderr, "usage: accordion-solve-bench [--seeds A-B] [--no-ideas]\n");
            return 2;
        }
    }
    std::printf("seeds %u-%u, budget %llu positions, one thread\n", first, last,
                static_cast<unsigned long long>(BUDGET));
    {
        Solver solver;
        Report("every idea", Measure(solver, first, last, BUDGET));
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("memory: the search holds %zu bytes; the whole program's peak is %ld KB\n",
                Solver::MemoryBytes(), usage.ru_maxrss);
    if (!ideas)
        return 0;
    std::printf("\neach idea off in turn, seeds %u-%u, budget %llu positions\n", first,
                first + IDEA_SEEDS - 1, static_cast<unsigned long long>(IDEA_BUDGET));
    struct Setting {
        const char* name;
        bool SolveIdeas::*idea;
    };
    const Setting settings[] = {{"every idea", nullptr},
                                {"no move ordering", &SolveIdeas::ordering},
                                {"no failed table", &SolveIdeas::failedTable},
                                {"no commuting deals", &SolveIdeas::commuting},
                                {"no lone cards", &SolveIdeas::loneCards},
                                {"no mirror", &SolveIdeas::mirror},
                                {"no restarts", &SolveIdeas::restarts}};
    for (const Setting& setting : settings) {
        SolveIdeas chosen;
        if (setting.idea)
            chosen.*setting.idea = false;
        Solver solver(18, chosen);
        Report(setting.name, Measure(solver, first, first + IDEA_SEEDS - 1, IDEA_BUDGET));
    }
    return 0;
}
