// The built game with the library calls it makes failed one at a time, the
// way each fails, by the fault-injection library (fault_inject.cpp), over a
// short session on the dummy drivers: Option's page with the sound on, a
// deal from the stock, the menu opened and closed, three new deals, Quit.
// Every point must end with a line saying why and the hand-over, or play on
// and hand over at Quit; none may crash without handing over, hang, or end
// silently. And the ways out that no library call makes: an exit in
// start-up, a quit signal while start-up waits inside a library, an abort,
// std::terminate.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "shell.h"
#include "support.h"

namespace {

using Clock = std::chrono::steady_clock;

int MsSince(Clock::time_point start)
{
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// A fault-free session takes about 2.5 s; a point that has not ended in ten
// has hung.
constexpr int HUNG_MS = 10000;

// Games run side by side: a session spends nearly all its time waiting for
// its ticks (some 20 ms of CPU in 2.5 s on the classic library), so eight at
// once keep less than one core busy.
constexpr size_t FAULT_GAMES_AT_ONCE = 8;

bool Injectable()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitizer's runtime must come first and keeps its own allocator.
    return false;
#else
    // Under qemu-user LD_PRELOAD would reach the emulator, not the game.
    return !Emulated();
#endif
}

enum class End {
    NOT_REACHED,    // the call was never made that often: nothing failed
    MESSAGE,        // a line saying why, then the hand-over
    PLAYED_ON,      // the session played to its Quit and handed over
    LIBRARY_CRASH,  // a crash inside a library, handed over by the game
    BAD,            // a crash, a hang, no hand-over or a silent end
};

const char* const END_NAMES[] = {"not reached", "ended with a message", "played on to Quit",
                                 "crashed in a library, handed over", "ended badly"};

// One run of the game under the fault library.
class FaultRun {
public:
    enum class Session { NONE, SHORT, WHOLE };
    // The settings after the fault library's own (a display) win over them.
    void Start(const std::string& fault, Session session = Session::WHOLE,
               const std::vector<std::string>& settings = {}, const char* program = FAULT_PROGRAM)
    {
        std::vector<std::string> environment = {
            "SDL_VIDEODRIVER=dummy",
            "SDL_AUDIODRIVER=dummy",
            "ACCORDION_HANDOVER_RECORD=" + dir_ / "launcher",
            "ACCORDION_FAULT_RECORD=" + Record(),
            std::string("LD_PRELOAD=") + FAULT_LIBRARY,
        };
        if (session != Session::NONE)
            environment.push_back(std::string("ACCORDION_FAULT_SESSION=") +
                                  (session == Session::WHOLE ? "whole" : "short"));
        if (!fault.empty())
            environment.push_back("ACCORDION_FAULT=" + fault);
        environment.insert(environment.end(), settings.begin(), settings.end());
        fault_ = fault;
        program_ = program;
        started_ = Clock::now();
        pid_ = StartProgram(program, environment, dir_ / "stdout", dir_ / "stderr");
    }
    // SIGTERM, if the game catches it and has not handed over yet: stopped
    // for the look, so that it cannot hand over between the look and the
    // signal, which would be the launcher's. Whether it was sent.
    bool TerminateIfCatching()
    {
        if (pid_ <= 0 || kill(pid_, SIGSTOP) != 0)
            return false;
        int status = 0;
        if (waitpid(pid_, &status, WUNTRACED) == pid_ && !WIFSTOPPED(status)) {
            signalled_ = WIFSIGNALED(status);
            ms_ = MsSince(started_);
            pid_ = -1;
            return false;
        }
        char exe[4096];
        const ssize_t length =
            readlink(("/proc/" + std::to_string(pid_) + "/exe").c_str(), exe, sizeof exe);
        char* program = realpath(program_, nullptr);
        const bool sent = length > 0 && program && std::string(exe, length) == program &&
                          CatchesSignal(pid_, SIGTERM, "SIGTERM", "") && kill(pid_, SIGTERM) == 0;
        free(program);
        kill(pid_, SIGCONT);
        return sent;
    }
    // Whether it has ended; after HUNG_MS it is killed and counts as hung.
    bool Ended()
    {
        if (pid_ <= 0)
            return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            signalled_ = WIFSIGNALED(status);
            ms_ = MsSince(started_);
            pid_ = -1;
            return true;
        }
        if (MsSince(started_) > HUNG_MS) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            hung_ = true;
            pid_ = -1;
            return true;
        }
        return false;
    }
    void Wait()
    {
        while (!Ended())
            usleep(5000);
    }
    // Whether it ends within ms of its start; it is left running if not.
    bool EndsWithin(int ms)
    {
        while (MsSince(started_) < ms) {
            if (Ended())
                return true;
            usleep(5000);
        }
        return Ended();
    }
    pid_t Pid() const { return pid_; }

    std::string Record() const { return dir_ / "record"; }
    std::string Output() const { return FileText(dir_ / "stdout"); }
    std::string Errors() const { return FileText(dir_ / "stderr"); }
    bool LauncherRan() const { return !FileText(dir_ / "launcher").empty(); }
    // A value of the fault library's record, -1 when it has none.
    long Recorded(const std::string& name, int column = 1) const
    {
        std::istringstream lines(FileText(Record()));
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::vector<std::string> parts;
            for (std::string part; std::getline(fields, part, '\t');)
                parts.push_back(part);
            if (parts.size() > static_cast<size_t>(column) && parts[0] == name)
                return std::stol(parts[static_cast<size_t>(column)]);
        }
        return -1;
    }
    int Ms() const { return ms_; }
    bool EndedByItself() const { return !hung_ && !signalled_; }

    End HowItEnded() const
    {
        if (hung_ || signalled_ || !LauncherRan())
            return End::BAD;
        if (Recorded("injected") == 0)
            return End::NOT_REACHED;
        // A library may say something of its own meanwhile ("Can't create
        // udev" from SDL2) and the game a line of its own (a sound that
        // stays silent).
        if (Recorded("session") == 1 && Recorded("quit") == 1)
            return End::PLAYED_ON;
        if (Errors().find("fatal signal") != std::string::npos)
            return End::LIBRARY_CRASH;
        const std::string output = Output();
        if (output.rfind("Unable to ", 0) == 0 || output.find("\nUnable to ") != std::string::npos)
            return End::MESSAGE;
        return End::BAD;
    }
    std::string Describe() const
    {
        std::ostringstream text;
        text << fault_ << ": "
             << (hung_        ? "hung"
                 : signalled_ ? "killed by a signal"
                              : "ended")
             << ", launcher " << (LauncherRan() ? "ran" : "did not run") << ", session "
             << Recorded("session") << ", quit " << Recorded("quit") << ", output '" << Output()
             << "', errors '" << Errors() << "'";
        return text.str();
    }

private:
    ScopedDir dir_;
    std::string fault_;
    const char* program_ = FAULT_PROGRAM;
    pid_t pid_ = -1;
    Clock::time_point started_;
    bool signalled_ = false;
    bool hung_ = false;
    int ms_ = 0;
};

struct Calls {
    long all = 0;
    long inStartUp = 0;
    long beforeMain = 0;
};

// How often each function is called in a fault-free session.
std::map<std::string, Calls> CountCalls(const std::vector<std::string>& settings = {},
                                        const char* program = FAULT_PROGRAM)
{
    FaultRun run;
    run.Start("", FaultRun::Session::WHOLE, settings, program);
    run.Wait();
    EXPECT_TRUE(run.EndedByItself() && run.LauncherRan() && run.Output().empty() &&
                run.Recorded("session") == 1 && run.Recorded("quit") == 1)
        << "the session does not play to its Quit: " << run.Describe();
    std::map<std::string, Calls> calls;
    std::istringstream lines(FileText(run.Record()));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string name, all, inStartUp, beforeMain;
        std::getline(fields, name, '\t');
        std::getline(fields, all, '\t');
        std::getline(fields, inStartUp, '\t');
        std::getline(fields, beforeMain, '\t');
        if (!beforeMain.empty())
            calls[name] = Calls{std::stol(all), std::stol(inStartUp), std::stol(beforeMain)};
    }
    return calls;
}

struct FunctionCase {
    const char* name;
    // Every call of the session, not only the first and the first after
    // start-up: the allocators and the timers.
    bool everyCall;
    // The calls are tried in this many tests of their own, each taking
    // every so many: sdl12-compat's start-up alone makes 1,600 mallocs.
    int parts = 1;
    int part = 0;
};

void PrintTo(const FunctionCase& c, std::ostream* out)
{
    *out << c.name << " " << c.part + 1 << "/" << c.parts;
}

class FaultPoints : public ::testing::TestWithParam<FunctionCase> { };

TEST_P(FaultPoints, EachEndsWithAMessageOrPlaysOnToQuit)
{
    if (!Injectable())
        GTEST_SKIP() << "the fault library needs a native build without a sanitizer";
    const FunctionCase& c = GetParam();
    const auto start = Clock::now();
    const Calls calls = CountCalls()[c.name];
    // The game's part of the run starts with main's first line: before it
    // only the libraries load, and a fault there is theirs to end.
    const long first = calls.beforeMain + 1;
    std::vector<long> points;
    if (c.everyCall) {
        for (long call = first + c.part; call <= calls.all; call += c.parts)
            points.push_back(call);
    } else {
        if (calls.all >= first)
            points.push_back(first);
        if (calls.all > calls.inStartUp && calls.inStartUp >= first)
            points.push_back(calls.inStartUp + 1);
    }
    ASSERT_FALSE(points.empty()) << c.name << " is never called";
    std::map<End, int> ends;
    std::vector<std::unique_ptr<FaultRun>> running;
    int slowestMs = 0;
    size_t next = 0;
    while (next < points.size() || !running.empty()) {
        while (next < points.size() && running.size() < FAULT_GAMES_AT_ONCE) {
            // A fault in start-up that the game plays on from needs no more
            // than Quit to show it.
            const long point = points[next++];
            running.push_back(std::make_unique<FaultRun>());
            running.back()->Start(std::string(c.name) + ":" + std::to_string(point),
                                  point <= calls.inStartUp ? FaultRun::Session::SHORT
                                                           : FaultRun::Session::WHOLE);
        }
        for (auto it = running.begin(); it != running.end();) {
            if (!(*it)->Ended()) {
                ++it;
                continue;
            }
            const End end = (*it)->HowItEnded();
            ++ends[end];
            slowestMs = std::max(slowestMs, (*it)->Ms());
            EXPECT_NE(end, End::BAD) << (*it)->Describe();
            // Written down in docs/behaviour.md.
            if (end == End::LIBRARY_CRASH)
                std::printf("%s\n", (*it)->Describe().c_str());
            it = running.erase(it);
        }
        usleep(5000);
    }
    std::printf("%s, part %d of %d: %zu points of %ld calls (%ld before main, %ld more in "
                "start-up) in %d ms, the slowest %d ms:",
                c.name, c.part + 1, c.parts, points.size(), calls.all, calls.beforeMain,
                calls.inStartUp - calls.beforeMain, MsSince(start), slowestMs);
    for (const auto& [end, count] : ends)
        std::printf(" %d %s;", count, END_NAMES[static_cast<int>(end)]);
    std::printf("\n");
}

// The game as shipped searches for a perfect game after every deal, and that
// search allocates thousands of times a session: a sample of those calls,
// spread evenly over the session after start-up, each ends as any other.
TEST(FaultPoints, TheSearchsAllocations)
{
    if (!Injectable())
        GTEST_SKIP() << "the fault library needs a native build without a sanitizer";
    const Calls calls = CountCalls({}, HANDOVER_PROGRAM)["operator new"];
    ASSERT_GT(calls.all, calls.inStartUp + 100) << "the search allocates nothing";
    constexpr long SAMPLES = 12;
    std::vector<std::unique_ptr<FaultRun>> runs;
    for (long i = 0; i < SAMPLES; ++i) {
        const long point = calls.inStartUp + 1 + (calls.all - calls.inStartUp - 1) * i / SAMPLES;
        runs.push_back(std::make_unique<FaultRun>());
        runs.back()->Start("operator new:" + std::to_string(point), FaultRun::Session::WHOLE, {},
                           HANDOVER_PROGRAM);
        if (runs.size() == FAULT_GAMES_AT_ONCE || i == SAMPLES - 1) {
            for (auto& run : runs) {
                run->Wait();
                EXPECT_NE(run->HowItEnded(), End::BAD) << run->Describe();
            }
            runs.clear();
        }
    }
}

std::vector<FunctionCase> FunctionCases()
{
    std::vector<FunctionCase> cases;
    for (const char* name :
         {"SDL_Init", "SDL_SetVideoMode", "Mix_OpenAudio", "IMG_Load_RW", "SDL_LoadBMP_RW",
          "SDL_RWFromConstMem", "SDL_CreateRGBSurface", "Mix_LoadWAV_RW", "SDL_JoystickOpen"})
        cases.push_back({name, false});
    for (const char* name : {"SDL_AddTimer", "SDL_SetTimer", "calloc", "realloc", "operator new"})
        cases.push_back({name, true});
    constexpr int MALLOC_PARTS = 8;
    for (int part = 0; part < MALLOC_PARTS; ++part)
        cases.push_back({"malloc", true, MALLOC_PARTS, part});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultPoints, ::testing::ValuesIn(FunctionCases()),
                         [](const ::testing::TestParamInfo<FunctionCase>& param) {
                             std::string name = param.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             if (param.param.parts > 1)
                                 name += "_" + std::to_string(param.param.part + 1);
                             return name;
                         });

TEST(Faults, AThreadThatCannotStartEndsWellOnARealDisplay)
{
    if (!Injectable())
        GTEST_SKIP() << "the fault library needs a native build without a sanitizer";
    PrivateDisplay display;
    if (!display.Up())
        GTEST_SKIP() << "needs Xvfb (scripts/install-deps.sh)";
    // On sdl12-compat, most of the threads that Mesa's software renderer
    // starts inside SDL_SetVideoMode leave it waiting for ever when one
    // cannot start; the game cannot get out of that call, but a quit signal
    // ends it. Any other point ends as the others do.
    const std::vector<std::string> settings = {"DISPLAY=" + display.Name(), "SDL_VIDEODRIVER=x11"};
    const Calls calls = CountCalls(settings)["pthread_create"];
    std::map<std::string, int> ends;
    for (long call = calls.beforeMain + 1; call <= calls.all; ++call) {
        FaultRun run;
        run.Start("pthread_create:" + std::to_string(call),
                  call <= calls.inStartUp ? FaultRun::Session::SHORT : FaultRun::Session::WHOLE,
                  settings);
        // A start-up that is only slow gets the signal too, which must end
        // it just as well, once the game catches it: on a busy machine the
        // libraries alone may take longer than that to load.
        bool ended = run.EndsWithin(1500);
        auto sent = Clock::now();
        while (!ended && !run.TerminateIfCatching()) {
            usleep(5000);
            ended = run.Ended();
            sent = Clock::now();
        }
        if (ended) {
            const End end = run.HowItEnded();
            ++ends[END_NAMES[static_cast<int>(end)]];
            EXPECT_NE(end, End::BAD) << run.Describe();
            continue;
        }
        run.Wait();
        ++ends["waited in a library, SIGTERM handed over"];
        EXPECT_LT(MsSince(sent), 3000) << run.Describe();
        EXPECT_TRUE(run.EndedByItself() && run.LauncherRan()) << run.Describe();
    }
    std::printf("pthread_create on a display: %ld calls (%ld before main):", calls.all,
                calls.beforeMain);
    for (const auto& [end, count] : ends)
        std::printf(" %d %s;", count, end.c_str());
    std::printf("\n");
}

struct SaidCase {
    const char* fault;
    const char* line;
    bool playsOn;
};

TEST(Faults, EachSaysWhatFailedInOneLine)
{
    if (!Injectable())
        GTEST_SKIP() << "the fault library needs a native build without a sanitizer";
    // The decoders' calls in order: the atlas, the menu, the digits, the
    // badge at the first frame, the font when Option's page opens.
    const SaidCase cases[] = {
        {"SDL_AddTimer:1", "Unable to start the game's timer: Out of memory\n", false},
        {"SDL_SetTimer:1", "Unable to start the game's timer: Out of memory\n", false},
        {"IMG_Load_RW:1", "Unable to decode the card atlas: Out of memory\n", false},
        {"SDL_LoadBMP_RW:2", "Unable to decode the maker's badge: Out of memory\n", false},
        {"IMG_Load_RW:3", "Unable to decode the font of Option's page: Out of memory\n", false},
        {"Mix_LoadWAV_RW:1", "Unable to load a sound, which stays silent: Out of memory\n", true},
    };
    for (const SaidCase& c : cases) {
        FaultRun run;
        run.Start(c.fault);
        run.Wait();
        EXPECT_TRUE(run.EndedByItself() && run.LauncherRan()) << run.Describe();
        EXPECT_EQ(run.Output(), c.line) << c.fault;
        EXPECT_EQ(run.HowItEnded(), c.playsOn ? End::PLAYED_ON : End::MESSAGE) << run.Describe();
    }
}

TEST(Faults, AnExitInStartUpHandsOverWithItsStatus)
{
    if (!Injectable())
        GTEST_SKIP() << "the fault library needs a native build without a sanitizer";
    // As SDL_mixer's MIDI layer ends the process when it runs out of memory.
    FaultRun run;
    run.Start("Mix_OpenAudio:1:exit=10");
    run.Wait();
    EXPECT_TRUE(run.LauncherRan()) << run.Describe();
    EXPECT_EQ(run.Output(), "Unable to start: the game ended in start-up with status 10\n");
}

struct BlockCase {
    const char* call;
    int signalNumber;
};

// Waits until the fault library says the call blocks; false if it never does.
bool WaitUntilBlocked(const FaultRun& run)
{
    const auto start = Clock::now();
    while (run.Recorded("blocked") != 1 && MsSince(start) < 5000)
        usleep(2000);
    return run.Recorded("blocked") == 1;
}

TEST(Faults, AQuitSignalEndsAStartUpWaitingInALibrary)
{
    if (!Injectable())
        GTEST_SKIP() << "the fault library needs a native build without a sanitizer";
    const BlockCase cases[] = {
        {"SDL_Init:1", SIGTERM},    {"SDL_SetVideoMode:1", SIGINT},     {"Mix_OpenAudio:1", SIGHUP},
        {"IMG_Load_RW:1", SIGTERM}, {"SDL_CreateRGBSurface:1", SIGINT}, {"SDL_AddTimer:1", SIGHUP},
    };
    for (const BlockCase& c : cases) {
        FaultRun run;
        run.Start(std::string(c.call) + ":block", FaultRun::Session::NONE);
        ASSERT_TRUE(WaitUntilBlocked(run)) << c.call << " never blocked: " << run.Describe();
        const auto sent = Clock::now();
        kill(run.Pid(), c.signalNumber);
        run.Wait();
        const int ms = MsSince(sent);
        std::printf("%s, signal %d: handed over after %d ms\n", c.call, c.signalNumber, ms);
        EXPECT_LT(ms, 3000) << c.call;
        EXPECT_TRUE(run.EndedByItself()) << run.Describe();
        EXPECT_TRUE(run.LauncherRan()) << run.Describe();
        EXPECT_EQ(run.Output(), "") << run.Describe();
    }
}

// What escapes here reaches std::terminate at once, as it would from a
// thread's entry or from main, and not the test's own catch.
void CallEnd(void (*end)()) noexcept
{
    end();
}

// A forked child of this test with the hand-over armed; what it writes to
// standard output and error goes to files.
class ArmedChild {
public:
    void Run(void (*end)())
    {
        fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            DefaultTerminationSignals();
            setenv("ACCORDION_HANDOVER_RECORD", (dir_ / "launcher").c_str(), 1);
            if (!freopen((dir_ / "stdout").c_str(), "w", stdout) ||
                !freopen((dir_ / "stderr").c_str(), "w", stderr))
                _exit(127);
            ArmHandOver();
            CallEnd(end);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        signalled_ = WIFSIGNALED(status);
    }
    std::string Output() const { return FileText(dir_ / "stdout"); }
    std::string Errors() const { return FileText(dir_ / "stderr"); }
    bool LauncherRan() const { return !FileText(dir_ / "launcher").empty(); }
    bool Signalled() const { return signalled_; }

private:
    ScopedDir dir_;
    bool signalled_ = false;
};

struct LastResort {
    const char* what;
    void (*end)();
    const char* output;
    const char* errors;
};

TEST(Faults, AnAbortOrAnUncaughtExceptionHandsOver)
{
    const LastResort cases[] = {
        {"abort", [] { abort(); }, "", "Accordion: fatal signal 6, handing over\n"},
        {"std::terminate", [] { std::terminate(); },
         "Unable to go on: the game met an error it cannot recover from\n", ""},
        {"an uncaught std::bad_alloc", [] { throw std::bad_alloc(); },
         "Unable to go on: memory ran out for the game\n", ""},
    };
    for (const LastResort& c : cases) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        if (std::string(c.what) == "abort")
            continue;  // the sanitizer's own handler reports an abort
#endif
        ArmedChild child;
        child.Run(c.end);
        EXPECT_FALSE(child.Signalled()) << c.what;
        EXPECT_TRUE(child.LauncherRan()) << c.what;
        EXPECT_EQ(child.Output(), c.output) << c.what;
        EXPECT_EQ(child.Errors(), c.errors) << c.what;
    }
}

}  // namespace
