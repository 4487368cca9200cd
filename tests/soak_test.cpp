// The game run as main runs it, in a child process, under a stream of random
// button presses: it must keep its tick rate and its memory, and hand over to
// the launcher at the end. ACCORDION_SOAK_SECONDS sets the length (3 for CI,
// 60 for the figures in docs/performance.md).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "game.h"
#include "input.h"
#include "shell.h"
#include "support.h"

namespace {

struct Second {
    Uint32 ticks;
    int moves;
};

// What the feeder saw: ticks and moves in each second of the run.
std::vector<Second> Feed(int seconds)
{
    std::mt19937 random(11);
    std::vector<Second> record;
    const auto sample = [] {
        LockGame();
        const Second now{TicksRun(), ROW_SIZE - numOfCard};
        UnlockGame();
        return now;
    };
    Second last = sample();
    for (int s = 0; s < seconds; ++s) {
        const Uint32 end = SDL_GetTicks() + 1000;
        while (SDL_GetTicks() < end) {
            // Start is left out: with the menu open, a press of B or Select
            // on Quit would end the run early. So is A: a move taken back
            // would take one off the count of moves but not its pause.
            Uint8 button = static_cast<Uint8>(random() % BUTTON_COUNT);
            if (button == BUTTON_START || button == BUTTON_A)
                button = BUTTON_CLICK;
            SDL_Event event = ButtonEvent(button, random() % 2);
            SDL_PushEvent(&event);
            SDL_Delay(static_cast<Uint32>(random() % 4));
        }
        const Second now = sample();
        record.push_back(Second{now.ticks - last.ticks, now.moves - last.moves});
        last = now;
    }
    Push(QuitEvent());
    return record;
}

// main's own sequence, with the feeder as the player.
[[noreturn]] void RunChild(int seconds, const std::string& statistics)
{
    StartUpAsMainDoes();
    StartTicks();
    std::vector<Second> record;
    std::thread feeder([&] { record = Feed(seconds); });
    EventLoop();
    feeder.join();
    StopTicks();
    ReleaseArt();
    std::ofstream out(statistics);
    for (const Second& s : record)
        out << s.ticks << " " << s.moves << "\n";
    out.close();
    exit(0);
}

long ResidentKiB(pid_t child)
{
    std::ifstream statm("/proc/" + std::to_string(child) + "/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST(SoakLoop, RandomButtonsKeepTheTickRateAndTheMemory)
{
    const char* length = getenv("ACCORDION_SOAK_SECONDS");
    const int seconds = std::max(2, length ? atoi(length) : 3);
    const std::string dir = TempDir();
    const std::string record = dir + "/launcher";
    const std::string statistics = dir + "/seconds";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ACCORDION_HANDOVER_RECORD", record.c_str(), 1);

    const pid_t child = fork();
    if (child == 0)
        RunChild(seconds, statistics);

    // Resident memory every 100 ms while the game runs; the shutdown and the
    // launcher that replaces the process are not the game's.
    std::vector<long> resident;
    int status = 0;
    for (int sample = 0; waitpid(child, &status, WNOHANG) == 0; ++sample) {
        const long kib = ResidentKiB(child);
        if (kib > 0 && sample < seconds * 10 - 2)
            resident.push_back(kib);
        usleep(100 * 1000);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream launched(record);
    std::string arg0;
    EXPECT_TRUE(static_cast<bool>(std::getline(launched, arg0))) << "the launcher ran";

    std::ifstream in(statistics);
    std::vector<Second> perSecond;
    Second s{};
    while (in >> s.ticks >> s.moves)
        perSecond.push_back(s);
    ASSERT_EQ(perSecond.size(), size_t(seconds));
    Uint32 ticks = 0, fewest = 1000, most = 0, mostInTwo = 0, last = 0;
    int moves = 0;
    for (size_t i = 1; i < perSecond.size(); ++i) {
        ticks += perSecond[i].ticks;
        moves += perSecond[i].moves;
        // Each move holds the tick for 300 ms.
        const Uint32 rate = perSecond[i].ticks + 3 * static_cast<Uint32>(perSecond[i].moves);
        fewest = std::min(fewest, rate);
        most = std::max(most, rate);
        if (i > 1)
            mostInTwo = std::max(mostInTwo, last + rate);
        last = rate;
    }
    // Warm-up is the first quarter of the run; the game allocates nothing after it.
    ASSERT_GE(resident.size(), 4u);
    const long warm = resident[resident.size() / 4];
    const long peak = *std::max_element(resident.begin() + resident.size() / 4, resident.end());
    std::printf("%d s: %u ticks and %d moves after the first second, ticks + 3 x moves per "
                "second %u to %u; resident %ld KiB at warm-up, at most %ld KiB after\n",
                seconds, ticks, moves, fewest, most, warm, peak);
    EXPECT_GE(fewest, 7u);
    // The timer keeps its phase: after a second a busy machine made late, the
    // next one catches up (14 seen under emulation), but two in a row never
    // run ahead.
    EXPECT_LE(most, 15u);
    EXPECT_LE(mostInTwo, 24u);
#ifndef __SANITIZE_THREAD__
    // ThreadSanitizer's own shadow memory grows with the run.
    // Besides the game's own nothing, the search for a perfect game keeps at
    // most a few hundred tables it has answered (and their ways to one card).
    EXPECT_LE(peak - warm, 512) << "resident memory grows";
#endif
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
