/*
 * Puts the game into a known state for a test, plays it, and reads back its screen and its exit.
 * The game's state is in globals that the fixtures, LayRow and the checks share. Press, Release
 * and PressAndRelease hand events straight to the handler, so their effect is there on return.
 * Push and Tap only queue events for the loop that RunGameWith runs, so a player thread must wait
 * with Settle, WaitFor or AfterTicks before it looks. The rest forks whole programs, a display
 * server or the game, and learns about them through pipes, files and /proc.
 */
#include "support.h"

#include <SDL_image.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

#include "game.h"
#include "game_hint.h"
#include "input.h"
#include "layout.h"
#include "menu.h"
#include "render.h"
#include "shell.h"

// Last: Xlib's macros (None, Bool, Status) would clash with names above.
#include <X11/Xlib.h>

namespace {

// Every test runs headless, whether started by ctest or by hand.
const bool headless = [] {
    // The last argument, 0, keeps a value already in the environment, so whoever starts the tests
    // can choose another driver.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

}  // namespace

void GameTest::SetUp()
{
    // The search's answers come when they come; the tests that look at them
    // turn it on and wait.
    searchOn = false;
    ASSERT_EQ(Init(), 1) << SDL_GetError();
}

void GameTest::TearDown()
{
    // What runs on its own stops first, so that no tick or search is still at work when the art
    // and SDL go.
    StopTicks();
    StopSearch();
    ReleaseArt();
    SDL_Quit();
}

void StartUpAsMainDoes()
{
    ArmHandOver();
    if (!Init())
        _exit(2);
    SDL_ShowCursor(SDL_DISABLE);
    InitStick(0);
    Start();
}

void RealTimeGame::SetUp()
{
    GameTest::SetUp();
    InitStick(0);
    StartSeeded(21);
}

void RealTimeGame::RunGameWith(const std::function<void()>& player)
{
    // The loop keeps the calling thread and the player gets its own. The player has to bring the
    // loop to its end, or join is never reached and the test hangs.
    StartTicks();
    std::thread thread(player);
    EventLoop();
    thread.join();
    StopTicks();
}

std::ostream& operator<<(std::ostream& out, const Rgb& colour)
{
    // The channels are bytes, which a stream would print as characters without the casts.
    return out << "(" << int(colour.r) << ", " << int(colour.g) << ", " << int(colour.b) << ")";
}

Rgb PixelAt(SDL_Surface* surface, int x, int y)
{
    SDL_LockSurface(surface);
    const Uint8 bytes = surface->format->BytesPerPixel;
    // The pitch is the length of a row in bytes and may exceed width times pixel size, so rows are
    // stepped by it. The bytes are then joined lowest first: 0x34, 0x12 make 0x1234.
    const Uint8* at = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * bytes;
    Uint32 value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= Uint32(at[i]) << (8 * i);
    SDL_UnlockSurface(surface);
    Rgb colour{};
    SDL_GetRGB(value, surface->format, &colour.r, &colour.g, &colour.b);
    return colour;
}

Uint16 ScreenPixel(int x, int y)
{
    SDL_LockSurface(screen);
    // The pitch counts bytes and the pointer counts 16-bit pixels, hence the half. This holds for
    // a 16-bit screen only, and x and y must lie on it.
    const Uint16 value = static_cast<const Uint16*>(screen->pixels)[y * screen->pitch / 2 + x];
    SDL_UnlockSurface(screen);
    return value;
}

void StartSeeded(unsigned seed)
{
    ResetGame();
    // Seeding right before the deal makes the cards depend on the seed alone, not on numbers drawn
    // earlier in the test.
    srand(seed);
    DealFromGenerator();
    PaintFrame();
}

void ExpectInvariants()
{
    EXPECT_EQ(numOfBadak + numOfDeck, numOfCard);
    // The flag must be set exactly while the stock holds cards, so code that empties or fills the
    // stock has to change both.
    EXPECT_EQ(isBack != 0, numOfDeck > 0);
    EXPECT_GE(numOfBadak, 1);
    EXPECT_TRUE(setX == NO_SELECTION || (setX >= 0 && setX < numOfBadak)) << setX;
    EXPECT_TRUE(mx >= 0 && mx < numOfBadak) << mx;
    std::set<int> seen;
    // Each card becomes one number, suit 3 with rank 12 giving 3 * 13 + 12 = 51. The set drops
    // repeats, so its size equals numOfCard only if no card is in play twice.
    for (int i = 0; i < numOfBadak; ++i)
        seen.insert(pan[i].suit * 13 + pan[i].rank);
    for (int i = 0; i < numOfDeck; ++i)
        seen.insert(deck[i].suit * 13 + deck[i].rank);
    EXPECT_EQ(seen.size(), size_t(numOfCard));
    EXPECT_LT(*seen.rbegin(), 52);
}

void LayRow(const std::vector<const char*>& names)
{
    // The row and the stock hold one full deck between them: take the named
    // cards out, then put them in the row and the rest in the stock in order.
    std::vector<Card> rest;
    for (int i = 0; i < numOfBadak; ++i)
        rest.push_back(pan[i]);
    for (int i = 0; i < numOfDeck; ++i)
        rest.push_back(deck[i]);
    std::vector<Card> row;
    for (const char* name : names) {
        const Card wanted = CardOf(name);
        row.push_back(wanted);
        for (auto it = rest.begin(); it != rest.end(); ++it) {
            // A named card that is out of play removes nothing here but still joins the row. The
            // names must differ, or the row holds a card twice.
            if (it->suit == wanted.suit && it->rank == wanted.rank) {
                rest.erase(it);
                break;
            }
        }
    }
    numOfBadak = static_cast<Uint8>(row.size());
    for (size_t i = 0; i < row.size(); ++i)
        pan[i] = row[i];
    // A short row leaves the cards that the stock cannot hold out of play.
    numOfDeck = static_cast<Uint8>(std::min<int>(STOCK_SIZE, numOfCard - numOfBadak));
    // The stock was sized from the old total, so the total may change only now. It falls to what
    // is really laid, which keeps row plus stock equal to it, as ExpectInvariants demands.
    numOfCard = static_cast<Uint8>(numOfBadak + numOfDeck);
    for (int i = 0; i < numOfDeck; ++i)
        deck[i] = rest[i];
    isBack = numOfDeck > 0;
    mx = static_cast<Sint16>(numOfBadak - 1);
    // A selection is an index into the row, and in the new row it would point at another card.
    setX = NO_SELECTION;
}

void Press(Uint8 button)
{
    HandleEvent(ButtonEvent(button, true));
}

void Release(Uint8 button)
{
    HandleEvent(ButtonEvent(button, false));
}

void PressAndRelease(Uint8 button)
{
    Press(button);
    Release(button);
}

void Replay(const std::string& script)
{
    std::string error;
    // The overload with two arguments does the work and fills in the error, which is printed only
    // if the replay fails.
    EXPECT_TRUE(Replay(script, error)) << error;
}

void Push(SDL_Event event)
{
    SDL_PushEvent(&event);
}

SDL_Event QuitEvent()
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    return quit;
}

void Tap(Uint8 button)
{
    // Both events are only queued here; the press has had no effect yet when this returns.
    Push(ButtonEvent(button, true));
    Push(ButtonEvent(button, false));
}

namespace {

// A wait that will not come true ends after this long, so that the test fails instead of hanging.
constexpr Uint32 GIVE_UP_MS = 5000;

}  // namespace

bool WaitFor(const std::function<bool()>& what)
{
    const Uint32 begun = SDL_GetTicks();
    // The condition is evaluated under the game's lock, which is free again during the sleep so
    // that the game can get on. The unsigned difference survives a wrap of the clock: from
    // 0xFFFFFFF0 to 0x10 is 32 ms.
    while (!Locked(what)) {
        if (SDL_GetTicks() - begun > GIVE_UP_MS)
            return false;
        SDL_Delay(2);
    }
    return true;
}

void Settle()
{
    const Uint32 begun = SDL_GetTicks();
    SDL_Event next;
    // Peeking leaves the event in the queue for the loop to take; removing it here would rob the
    // game of it.
    while (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0) {
        if (SDL_GetTicks() - begun > GIVE_UP_MS)
            break;
        SDL_Delay(1);
    }
    // The loop takes the last event and handles it under the lock.
    Locked([] { return 0; });
}

void AfterTicks(Uint32 n)
{
    // The queued events are handled before the count is read, so the n ticks all come after them.
    Settle();
    const Uint32 from = Locked(TicksRun);
    EXPECT_TRUE(WaitFor([from, n] { return TicksRun() >= from + n; })) << "the ticks stopped";
}

std::vector<Uint16> ScreenCopy()
{
    std::vector<Uint16> pixels;
    // Row by row: the pixel at x, y ends up at index y * SCREEN_WIDTH + x.
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            pixels.push_back(ScreenPixel(x, y));
    return pixels;
}

bool Inside(const SDL_Rect& place, int x, int y)
{
    // The right and bottom edges are outside: x = 10 with w = 5 covers 10 to 14. A rectangle of no
    // size therefore contains no point, which callers use for "nowhere".
    return x >= place.x && x < place.x + place.w && y >= place.y && y < place.y + place.h;
}

bool Close(Uint16 a, Uint16 b, int steps)
{
    // The channels of a 5-6-5 pixel are compared one by one, since one step of red changes the
    // whole value by 2048. 0xF800 and 0xF000 have red 31 and 30, so they are one step apart.
    const int shifts[] = {11, 5, 0};
    const int masks[] = {0x1F, 0x3F, 0x1F};
    for (int c = 0; c < 3; ++c)
        if (std::abs(((a >> shifts[c]) & masks[c]) - ((b >> shifts[c]) & masks[c])) > steps)
            return false;
    return true;
}

std::vector<ListedPicture> PicturesListed(const std::string& list)
{
    std::vector<ListedPicture> pictures;
    std::ifstream lines(list);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        ListedPicture picture;
        words >> picture.file;
        // The rest of the line is taken whole, with the spaces between options; a line with just a
        // file name leaves the options empty.
        std::getline(words >> std::ws, picture.options);
        pictures.push_back(picture);
    }
    return pictures;
}

SDL_Rect SelectedPlace(const std::string& snapshotOptions)
{
    const size_t select = snapshotOptions.find("--select ");
    if (select == std::string::npos)
        return SDL_Rect{0, 0, 0, 0};
    // atoi stops at the first character that is no digit, so options after the slot do no harm.
    const int slot = std::atoi(snapshotOptions.c_str() + select + std::strlen("--select "));
    return SDL_Rect{Sint16(RowCardX(slot)), Sint16(RowCardY(slot)), ATLAS_FACE.w, ATLAS_FACE.h};
}

void ExpectScreenIsGolden(const std::string& file)
{
    const std::string path = std::string(SOURCE_DIR) + "/tests/golden/" + file;
    SDL_Surface* golden = IMG_Load(path.c_str());
    ASSERT_NE(golden, nullptr) << path << ": " << IMG_GetError();
    ASSERT_EQ(golden->w, SCREEN_WIDTH);
    ASSERT_EQ(golden->h, SCREEN_HEIGHT);
    // Only the selected card gets a tolerance, as its pixels are blended; with no selection the
    // rectangle is empty and every pixel must match exactly.
    const SDL_Rect blended =
        setX == NO_SELECTION
            ? SDL_Rect{0, 0, 0, 0}
            : SDL_Rect{Sint16(RowCardX(setX)), Sint16(RowCardY(setX)), ATLAS_FACE.w, ATLAS_FACE.h};
    int differing = 0;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            const Rgb colour = PixelAt(golden, x, y);
            // The picture is reduced to the screen's 16 bits first, or the low bits that the
            // screen cannot hold would count as differences.
            const Uint16 want = _565(colour.r, colour.g, colour.b);
            const Uint16 got = ScreenPixel(x, y);
            const int steps = Inside(blended, x, y) ? BLEND_STEPS : 0;
            // Every differing pixel is counted, but only the first three are reported one by one.
            if (!Close(want, got, steps) && differing++ < 3)
                ADD_FAILURE() << file << " (" << x << ", " << y << "): 0x" << std::hex << want
                              << " expected, 0x" << got << " shown";
        }
    EXPECT_EQ(differing, 0) << file;
    SDL_FreeSurface(golden);
}

PrivateDisplay::PrivateDisplay()
{
    // The server writes the number of its display into this pipe, which it inherits through fork
    // and exec.
    int ends[2];
    if (pipe(ends) != 0)
        return;
    std::vector<std::string> arguments = XvfbArguments(ends[1], "640x480x24");
    // The child must not write out what the test has buffered.
    fflush(nullptr);
    server_ = fork();
    if (server_ == 0) {
        close(ends[0]);
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
            _exit(127);
        std::vector<char*> argv;
        for (std::string& word : arguments)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // While the parent held the writing end, a server that died would never show as the end of the
    // pipe, and the read below would wait out its time.
    close(ends[1]);
    std::string number;
    pollfd ready{ends[0], POLLIN, 0};
    char c = 0;
    // The number ends at a newline: "99" and a newline make the name ":99". The ten seconds apply
    // to each byte. If nothing comes, the name is not set.
    while (poll(&ready, 1, 10000) == 1 && read(ends[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ends[0]);
    if (!number.empty() && DisplayAnswers(":" + number))
        name_ = ":" + number;
}

void PrivateDisplay::Stop()
{
    // After a failed fork or an earlier stop the pid is -1, and kill would take that as every
    // process it may signal.
    if (server_ <= 0)
        return;
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
    server_ = -1;
}

std::string PrivateDisplay::Xdotool(const std::string& arguments) const
{
    // The arguments reach the shell as they are, so the caller quotes them. A failed or timed-out
    // call shows only in its output, since the errors are dropped.
    const std::string command =
        "DISPLAY=" + name_ + " timeout 10 xdotool " + arguments + " 2>/dev/null";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        pclose(pipe);
    }
    return output;
}

std::string TempDir()
{
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base ? base : "/tmp") + "/accordion-test-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a buffer of its own that ends in a
    // null. On failure the result is an empty string, which callers must check.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data()))
        return {};
    return name.data();
}

ScopedDir::~ScopedDir()
{
    std::system(("rm -rf '" + path_ + "'").c_str());
}

namespace {

// The emulator's words (none natively), then the program.
std::vector<std::string> ProgramWords(const std::string& program)
{
    std::vector<std::string> words;
    std::istringstream emulator(getenv("ACCORDION_EMULATOR") ? getenv("ACCORDION_EMULATOR") : "");
    for (std::string word; emulator >> word;)
        words.push_back(word);
    words.push_back(program);
    return words;
}

}  // namespace

std::string ProgramCommand(const std::string& program)
{
    std::string command;
    for (const std::string& word : ProgramWords(program)) {
        command += command.empty() ? "'" : " '";
        for (const char c : word)
            command += c == '\'' ? std::string("'\\''") : std::string(1, c);
        // An apostrophe closes the quotes, stands escaped, and opens them again: it's becomes
        // 'it'\''s'.
        command += "'";
    }
    return command;
}

bool Emulated()
{
    const char* emulator = getenv("ACCORDION_EMULATOR");
    return emulator && *emulator;
}

void DefaultTerminationSignals()
{
    // A signal ignored by whoever started the tests would stay ignored through fork and exec, and
    // the program would start out deaf to it.
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        signal(signalNumber, SIG_DFL);
}

pid_t StartProgram(const char* program, const std::vector<std::string>& environment,
                   const std::string& outputFile, const std::string& errorFile)
{
    // The child must not write out what the test has buffered.
    fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        DefaultTerminationSignals();
        // putenv keeps the pointer it is given, so each setting gets a copy that stays allocated
        // until exec.
        for (const std::string& setting : environment)
            putenv(strdup(setting.c_str()));
        if (!freopen(outputFile.c_str(), "w", stdout))
            _exit(127);
        if (!errorFile.empty() && !freopen(errorFile.c_str(), "w", stderr))
            _exit(127);
        std::vector<std::string> words = ProgramWords(program);
        std::vector<char*> arguments;
        for (std::string& word : words)
            arguments.push_back(word.data());
        arguments.push_back(nullptr);
        execvp(arguments[0], arguments.data());
        // Reached only if exec fails. _exit keeps the child from running the test program's own
        // exit handlers, and the parent sees status 127.
        _exit(127);
    }
    return child;
}

std::string FileText(const std::string& path)
{
    // A file that cannot be opened reads as empty text, the same as an empty file.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
bool CatchesSignal(pid_t process, int signalNumber, const char* name,
                   const std::string& systemCalls)
{
    // Under an emulator /proc describes the emulator's own process, so the game's handlers are
    // looked for in the log of its system calls.
    if (Emulated()) {
        // Only one thread runs so early, so the call and its return share a line.
        std::ifstream calls(systemCalls);
        const std::string setting = std::string("rt_sigaction(") + name + ",0x";
        for (std::string line; std::getline(calls, line);) {
            if (line.find(setting) != std::string::npos && line.find(") = 0") != std::string::npos)
                return true;
        }
        return false;
    }
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);) {
        // The mask is hexadecimal with signal n at bit n - 1: SIGTERM, 15, is bit 14, or 0x4000.
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signalNumber - 1)) & 1;
    }
    return false;
}

namespace {

// Whether SIGTERM may be sent: the game catches it, or it has ended already.
bool TakesSigterm(pid_t process, const std::string& systemCalls)
{
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    if (!status)
        return true;
    for (std::string line; std::getline(status, line);) {
        // A child that has ended stays as a zombie until RunGame waits for it, so its /proc entry
        // is still there to read.
        if (line.rfind("State:", 0) == 0 && line.find('Z') != std::string::npos)
            return true;
    }
    return CatchesSignal(process, SIGTERM, "SIGTERM", systemCalls);
}

}  // namespace

ChildResult RunGame(const std::vector<std::string>& environment, int signalAfterMs,
                    const char* program)
{
    ChildResult result;
    const std::string dir = TempDir();
    const std::string record = dir + "/launcher";
    const std::string output = dir + "/stdout";
    const std::string systemCalls = dir + "/syscalls";

    std::vector<std::string> settings = environment;
    settings.push_back("ACCORDION_HANDOVER_RECORD=" + record);
    // The log is needed only to time the signal; a negative signalAfterMs sends none and lets the
    // game end by itself.
    if (Emulated() && signalAfterMs >= 0) {
        settings.push_back("QEMU_STRACE=1");
        settings.push_back("QEMU_LOG_FILENAME=" + systemCalls);
    }
    const pid_t child = StartProgram(program, settings, output, "");
    if (signalAfterMs >= 0) {
        // A SIGTERM before the game catches it would kill the game outright,
        // and a loaded machine can take long to start it.
        for (int waited = 0; !TakesSigterm(child, systemCalls) && waited < 10000; waited += 5)
            usleep(5 * 1000);
        // The delay counts from the moment the game catches the signal, not from its start. The
        // child is not yet waited for, so its pid cannot have passed to another process.
        usleep(static_cast<useconds_t>(signalAfterMs) * 1000);
        kill(child, SIGTERM);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Exit statuses run from 0 to 255, so -1 marks a game that a signal killed.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;

    result.output = FileText(output);
    std::ifstream launched(record);
    // The record must hold two lines, the launcher's name and then its directory; with no file or
    // only one line the launcher counts as not run.
    result.launcherRan = static_cast<bool>(std::getline(launched, result.launcherArg0)) &&
                         static_cast<bool>(std::getline(launched, result.launcherDirectory));
    std::system(("rm -rf '" + dir + "'").c_str());
    return result;
}

std::vector<std::string> XvfbArguments(int fd, const char* size)
{
    // Without -noreset the server would reset when its last client leaves, as happens each time
    // DisplayAnswers closes its trial connection.
    return {"Xvfb", "-displayfd", std::to_string(fd), "-noreset", "-nolisten", "tcp", "-screen",
            "0",    size};
}

bool DisplayAnswers(const std::string& name)
{
    // SDL's clock may not have started yet: the server comes up before SDL.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        if (Display* display = XOpenDisplay(name.c_str())) {
            XCloseDisplay(display);
            return true;
        }
        // The time is checked after a failed attempt, so at least one connection is tried.
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
