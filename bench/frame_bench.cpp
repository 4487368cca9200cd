// The cost of one whole frame (the table, the closed menu and the push) for a
// fresh game and for the worst case, 52 cards in the row with one selected,
// against one full-screen 16-bit blit measured in the same run.
//
//   accordion-bench                 the Google Benchmark run and the ratios
//   accordion-bench --one-frame     one worst-case frame, for callgrind:
//     valgrind --tool=callgrind --collect-atstart=no accordion-bench --one-frame
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include "game.h"
#include "layout.h"
#include "render.h"
#include "shell.h"
#include "worst_case.h"

namespace {

void Frame()
{
    PaintFrame();
    PushFrame();
}

void FreshGame()
{
    ResetGame();
    srand(1);
    DealFromGenerator();
}

// The worst case, laid over a fresh game.
void WorstCase()
{
    FreshGame();
    LayWorstCase();
}

void BM_FrameFreshGame(benchmark::State& state)
{
    FreshGame();
    for (auto _ : state)
        Frame();
}
BENCHMARK(BM_FrameFreshGame);

void BM_FrameWorstCase(benchmark::State& state)
{
    WorstCase();
    for (auto _ : state)
        Frame();
}
BENCHMARK(BM_FrameWorstCase);

void BM_FullScreenBlit(benchmark::State& state)
{
    SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_WIDTH, SCREEN_HEIGHT,
                                                SCREEN_BITS, screen->format->Rmask,
                                                screen->format->Gmask, screen->format->Bmask, 0);
    SDL_FillRect(picture, nullptr, 0x4C4A);
    for (auto _ : state)
        SDL_BlitSurface(picture, nullptr, screen, nullptr);
    SDL_FreeSurface(picture);
}
BENCHMARK(BM_FullScreenBlit);

// The console's report, and each frame as a multiple of the full-screen blit.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            nanoseconds_[run.benchmark_name()] =
                run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMicrosecond ? 1e3 : 1);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double blit = nanoseconds_["BM_FullScreenBlit"];
        if (blit <= 0)
            return;
        for (const char* frame : {"BM_FrameFreshGame", "BM_FrameWorstCase"}) {
            if (nanoseconds_.count(frame))
                std::printf("%-20s %8.1f us a frame, %5.1f full-screen blits\n", frame,
                            nanoseconds_[frame] / 1e3, nanoseconds_[frame] / blit);
        }
    }

private:
    std::map<std::string, double> nanoseconds_;
};

}  // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!Init()) {
        std::fprintf(stderr, "start-up failed: %s\n", SDL_GetError());
        return EXIT_FAILURE;
    }
    if (argc == 2 && std::strcmp(argv[1], "--one-frame") == 0) {
        // The first frame decodes the badge; the measured one is the second.
        WorstCase();
        Frame();
        CALLGRIND_TOGGLE_COLLECT;
        Frame();
        CALLGRIND_TOGGLE_COLLECT;
        SDL_Quit();
        return EXIT_SUCCESS;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    SDL_Quit();
    return EXIT_SUCCESS;
}
