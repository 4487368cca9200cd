// Every way the game can end, with the real program in a child process: the
// menu's Quit and the quit event aside (see handover_test.cpp), a termination
// signal at any moment, the display lost under a private X server, and a
// start-up that cannot go on. Each must end within 3 s without spinning a core
// or crashing, and hand over to the stand-in launcher.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game.h"
#include "input.h"
#include "shell.h"
#include "support.h"

namespace {

using Clock = std::chrono::steady_clock;

int MsSince(Clock::time_point start)
{
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// User and system time of a process, all its threads, in clock ticks.
long CpuTicks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    const size_t name = line.rfind(')');
    if (name == std::string::npos)
        return -1;
    std::istringstream fields(line.substr(name + 2));
    std::string field;
    long utime = 0, stime = 0;
    // After the name: state is the first field, utime the 12th, stime the 13th.
    for (int i = 1; i <= 13 && fields >> field; ++i) {
        if (i == 12)
            utime = std::stol(field);
        if (i == 13)
            stime = std::stol(field);
    }
    return utime + stime;
}

struct Ending {
    bool gone = false;   // ended on its own within the limit
    int ms = 0;          // from the watch's start to the end
    double busiest = 0;  // the most of one core used in any half second meanwhile
    bool signalled = false;
    int signalNumber = 0;
};

// Watches a child until it ends; after limitMs it is killed, or with
// killAfter false left running.
Ending WatchEnd(pid_t child, int limitMs, bool killAfter = true)
{
    Ending end;
    const auto start = Clock::now();
    const long hz = sysconf(_SC_CLK_TCK);
    auto windowStart = start;
    long windowCpu = CpuTicks(child);
    for (;;) {
        siginfo_t info{};
        waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT);
        const bool exited = info.si_pid == child;
        const int window = MsSince(windowStart);
        // Half a second: a spin shows at once, while a start-up or a shutdown
        // that is slow under a sanitizer does not count as one.
        if (window >= 500) {
            const long cpu = CpuTicks(child);
            if (cpu >= 0 && windowCpu >= 0)
                end.busiest = std::max(end.busiest, static_cast<double>(cpu - windowCpu) * 1000.0 /
                                                        static_cast<double>(hz * window));
            windowCpu = cpu;
            windowStart = Clock::now();
        }
        end.ms = MsSince(start);
        if (exited) {
            end.gone = true;
            break;
        }
        if (end.ms > limitMs) {
            if (!killAfter)
                return end;
            kill(child, SIGKILL);
            break;
        }
        usleep(5000);
    }
    int status = 0;
    waitpid(child, &status, 0);
    end.signalled = WIFSIGNALED(status);
    end.signalNumber = end.signalled ? WTERMSIG(status) : 0;
    return end;
}

// The launcher, its records and the program's output for one run.
class GameRun {
public:
    pid_t Start(std::vector<std::string> environment)
    {
        environment.push_back("ACCORDION_HANDOVER_RECORD=" + Record());
        // qemu-user logs the program's system calls, and with them the
        // moment it puts its own signal handlers in place.
        if (Emulated()) {
            environment.push_back("QEMU_STRACE=1");
            environment.push_back("QEMU_LOG_FILENAME=" + SystemCalls());
        }
        return StartProgram(HANDOVER_PROGRAM, environment, Output(), Errors());
    }
    std::string Record() const { return dir_ / "launcher"; }
    std::string SystemCalls() const { return dir_ / "syscalls"; }
    std::string Output() const { return dir_ / "stdout"; }
    std::string Errors() const { return dir_ / "stderr"; }
    bool LauncherRan() const { return !FileText(Record()).empty(); }

private:
    ScopedDir dir_;
};

// What every end must be: quick, idle, no crash, handed over.
void ExpectGoodEnd(const Ending& end, const GameRun& run, const std::string& what)
{
    std::printf("%s: %s after %d ms, at most %.0f %% of a core\n", what.c_str(),
                end.gone ? "gone" : "still running", end.ms, end.busiest * 100);
    EXPECT_TRUE(end.gone) << what << ": still running after " << end.ms << " ms";
    EXPECT_LT(end.busiest, 0.9) << what << ": used " << end.busiest << " of a core";
    EXPECT_FALSE(end.signalled) << what << ": ended by signal " << end.signalNumber;
    EXPECT_TRUE(run.LauncherRan()) << what << ": the launcher did not start";
    EXPECT_NE(FileText(run.Record()).find("SigBlk:\t0000000000000000"), std::string::npos)
        << what << ": the launcher starts with signals blocked: " << FileText(run.Record());
    EXPECT_EQ(FileText(run.Errors()).find("fatal signal"), std::string::npos)
        << what << ": " << FileText(run.Errors());
}

struct SignalCase {
    int signalNumber;
    const char* name;
};

// Whether the game has its own handler in place for the signal.
bool Catches(const GameRun& run, pid_t pid, const SignalCase& c)
{
    return CatchesSignal(pid, c.signalNumber, c.name, run.SystemCalls());
}

const SignalCase quitSignals[] = {
    {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"}};

const std::vector<std::string> headless = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};

// Waits until the game catches the signal; one that never does is ended.
bool WaitUntilCaught(const GameRun& run, pid_t child, const SignalCase& c)
{
    const auto start = Clock::now();
    while (!Catches(run, child, c) && MsSince(start) < 5000)
        usleep(Emulated() ? 2000 : 200);
    const bool caught = Catches(run, child, c);
    if (!caught) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return caught;
}

TEST(Ending, ATerminationSignalAtOnceHandsOver)
{
    // As soon as the program runs its own code, before SDL is up.
    for (const SignalCase& c : quitSignals) {
        GameRun run;
        const pid_t child = run.Start(headless);
        ASSERT_TRUE(WaitUntilCaught(run, child, c)) << c.name << " is never caught";
        kill(child, c.signalNumber);
        ExpectGoodEnd(WatchEnd(child, 3000), run, c.name);
    }
}

TEST(Ending, ATerminationSignalInPlayHandsOver)
{
    for (const SignalCase& c : quitSignals) {
        GameRun run;
        const pid_t child = run.Start(headless);
        // Half a second after the game catches it, in play: counted from the
        // process's start, an emulated start-up on a busy machine can take
        // all of that.
        ASSERT_TRUE(WaitUntilCaught(run, child, c)) << c.name << " is never caught";
        usleep(500 * 1000);
        kill(child, c.signalNumber);
        ExpectGoodEnd(WatchEnd(child, 3000), run, c.name);
    }
}

// main's own sequence with a row where a move is possible; the player
// selects the last card and moves it onto the one to its left. Writes to
// `paused` once the move's pause has begun; with crashAfterMs not negative,
// the player's thread then makes an invalid memory access that much later.
[[noreturn]] void PlayAMove(int paused, int crashAfterMs)
{
    DefaultTerminationSignals();
    CatchSignals();
    StartUpAsMainDoes();
    LayRow({"9C", "KH", "5S", "5H"});
    StartTicks();
    std::thread player([paused, crashAfterMs] {
        for (const Uint8 button : {BUTTON_B, BUTTON_LEFT, BUTTON_B}) {
            Push(ButtonEvent(button, true));
            Push(ButtonEvent(button, false));
            SDL_Delay(250);
        }
        // The tick lets go of the lock only for the pause, with the card moved.
        while (Locked([] { return numOfCard; }) == ROW_SIZE)
            SDL_Delay(1);
        [[maybe_unused]] const ssize_t written = write(paused, "m", 1);
        if (crashAfterMs >= 0) {
            SDL_Delay(static_cast<Uint32>(crashAfterMs));
            // Volatile both, so that the compiler can neither see the null
            // and turn the store into a trap of its own, nor drop the store.
            volatile int* volatile nowhere = nullptr;
            *nowhere = 1;
        }
    });
    EventLoop();
    player.join();
    StopTicks();
    ReleaseArt();
    exit(0);
}

bool WaitForByte(int fd, int ms)
{
    pollfd ready{fd, POLLIN, 0};
    char byte = 0;
    return poll(&ready, 1, ms) == 1 && read(fd, &byte, 1) == 1;
}

// What ends the program in a move's pause: SIGQUIT sent from outside, or a
// crash of its own. The crash is a real invalid memory access, a fault the
// kernel delivers to the thread that made it: a SIGSEGV sent with kill goes to
// the process, and qemu-user may hand that one to a thread that blocks it
// (one that is ending) and lose it with the thread.
enum class PauseEnd { Sigquit, Crash };

// Ends the program in a move's pause, a little later each round.
void EndInThePause(PauseEnd how, int rounds)
{
    for (int round = 0; round < rounds; ++round) {
        GameRun run;
        const int delayMs = round * 250 / rounds;
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        // The child must not write out what the test has buffered.
        fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            close(pipeEnds[0]);
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("ACCORDION_HANDOVER_RECORD", run.Record().c_str(), 1);
            if (!freopen(run.Errors().c_str(), "w", stderr))
                _exit(127);
            PlayAMove(pipeEnds[1], how == PauseEnd::Crash ? delayMs : -1);
        }
        close(pipeEnds[1]);
        const bool paused = WaitForByte(pipeEnds[0], 5000);
        close(pipeEnds[0]);
        if (!paused)
            kill(child, SIGKILL);
        ASSERT_TRUE(paused) << "round " << round << ": no move was made";
        if (how == PauseEnd::Sigquit) {
            usleep(static_cast<useconds_t>(delayMs) * 1000);
            kill(child, SIGQUIT);
        }
        const Ending end = WatchEnd(child, 3000);
        const std::string what = "round " + std::to_string(round);
        std::printf("%s: %s after %d ms, at most %.0f %% of a core\n", what.c_str(),
                    end.gone ? "gone" : "still running", end.ms, end.busiest * 100);
        EXPECT_TRUE(end.gone) << what;
        EXPECT_LT(end.busiest, 0.9) << what;
        EXPECT_FALSE(end.signalled) << what << ": ended by signal " << end.signalNumber;
        EXPECT_TRUE(run.LauncherRan()) << what << ": the launcher did not start";
        const bool noted = FileText(run.Errors()).find("fatal signal") != std::string::npos;
        EXPECT_EQ(noted, how == PauseEnd::Crash) << what << ": " << FileText(run.Errors());
    }
}

TEST(Ending, SigquitInAMovesPauseQuitsWithoutPaintingIntoFreedMemory)
{
    EndInThePause(PauseEnd::Sigquit, 8);
}

TEST(Ending, ACrashStillHandsOver)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's own handler reports a crash";
#else
    EndInThePause(PauseEnd::Crash, 2);
#endif
}

bool Installed(const char* tool)
{
    return std::system(("command -v " + std::string(tool) + " > /dev/null").c_str()) == 0;
}

enum class Loss { ServerDies, ConnectionKilled, WindowDestroyed };

struct LossCase {
    Loss loss;
    const char* what;
    int rounds;
};

void PrintTo(const LossCase& c, std::ostream* out)
{
    *out << c.what;
}

class DisplayLost : public ::testing::TestWithParam<LossCase> { };

TEST_P(DisplayLost, TheGameEndsAndHandsOver)
{
    if (!Installed("Xvfb") || !Installed("xdotool"))
        GTEST_SKIP() << "needs Xvfb and xdotool (scripts/install-deps.sh)";
    const LossCase& c = GetParam();
    for (int round = 0; round < c.rounds; ++round) {
        const std::string what = std::string(c.what) + ", round " + std::to_string(round);
        PrivateDisplay display;
        ASSERT_TRUE(display.Up()) << "Xvfb did not start";
        GameRun run;
        const pid_t child = run.Start(
            {"DISPLAY=" + display.Name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"});
        // Debian's xdotool ends its search at an X error, as when a window
        // it looks at goes away in the meantime (xdotool issue 334), and SDL's
        // start-up makes and drops windows of its own: it looks again.
        std::string window;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (window.empty() && std::chrono::steady_clock::now() < giveUp) {
            std::istringstream found(display.Xdotool("search --sync --name '^Accordion$'"));
            found >> window;
        }
        if (window.empty())
            kill(child, SIGKILL);
        ASSERT_FALSE(window.empty()) << what << ": no window; " << FileText(run.Output());
        // Somewhere in the tick's cycle: painting, pushing or waiting.
        usleep(static_cast<useconds_t>(200 + round * 100 / c.rounds) * 1000);
        ASSERT_EQ(waitpid(child, nullptr, WNOHANG), 0) << what << ": ended by itself";
        switch (c.loss) {
        case Loss::ServerDies:
            display.Stop();
            break;
        case Loss::ConnectionKilled:
            display.Xdotool("windowkill " + window);
            break;
        case Loss::WindowDestroyed:
            display.Xdotool("windowclose " + window);
            break;
        }
        // Each way ends within a second on an idle machine; beside 14 busy
        // loops on 2 cores they took up to 3.3 s on sdl12-compat. One that has
        // not ended in 10 s has hung.
        ExpectGoodEnd(WatchEnd(child, 10000), run, what);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ending, DisplayLost,
    ::testing::Values(LossCase{Loss::ServerDies, "ServerDies", 2},
                      LossCase{Loss::ConnectionKilled, "XdotoolWindowkill", 2},
                      LossCase{Loss::WindowDestroyed, "XdotoolWindowclose", 6}),
    [](const ::testing::TestParamInfo<LossCase>& param) { return std::string(param.param.what); });

bool CompatLoaded()
{
    // Classic SDL 1.2 ended at 1.2.15; sdl12-compat counts on from 1.2.50.
    return SDL_Linked_Version()->patch >= 50;
}

TEST(Ending, WithoutADisplayTheGameSaysSoOrShowsItselfInTheTerminal)
{
    std::vector<std::string> nowhere = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                                        "SDL_AUDIODRIVER=dummy"};
    std::vector<std::vector<std::string>> cases = {nowhere};
    // A display with no server: far above the numbers that Xvfb -displayfd
    // hands out to the other tests.
    int unused = 900;
    while (access(("/tmp/.X" + std::to_string(unused) + "-lock").c_str(), F_OK) == 0 ||
           access(("/tmp/.X11-unix/X" + std::to_string(unused)).c_str(), F_OK) == 0)
        ++unused;
    nowhere[0] = "DISPLAY=:" + std::to_string(unused);
    cases.push_back(nowhere);
    for (const std::vector<std::string>& environment : cases) {
        const std::string what = environment[0];
        GameRun run;
        const pid_t child = run.Start(environment);
        const Ending end = WatchEnd(child, 3000, false);
        const std::string output = FileText(run.Output());
        if (!end.gone && !CompatLoaded()) {
            // Classic SDL falls back to drawing with characters in the terminal.
            EXPECT_NE(output.find("caca"), std::string::npos) << what;
            kill(child, SIGTERM);
            ExpectGoodEnd(WatchEnd(child, 3000), run, what);
            continue;
        }
        ExpectGoodEnd(end.gone ? end : WatchEnd(child, 0), run, what);
        // "Unable to find a display: ...", or SDL_Init's own refusal.
        EXPECT_EQ(output.rfind("Unable to ", 0), 0u) << what << ": " << output;
    }
}

}  // namespace
