// Shared fixtures of the tests: the game brought up headless, pixels of the
// screen, pictures on disk, and the built program run as a child process.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "../tools/replay.h"
#include "game.h"
#include "input.h"
#include "shell.h"

// Brings SDL, the display and the game's art up as start-up does (on the
// dummy drivers), and shuts SDL down again without handing over.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// The real event loop and timer thread from a seeded deal, with the player's
// script on a thread of its own; the script ends the loop itself.
class RealTimeGame : public GameTest {
protected:
    void SetUp() override;
    void RunGameWith(const std::function<void()>& player);
};

// The RGB of a pixel of a surface in any format.
struct Rgb {
    Uint8 r, g, b;
    bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
};
std::ostream& operator<<(std::ostream& out, const Rgb& colour);
Rgb PixelAt(SDL_Surface* surface, int x, int y);
Uint16 ScreenPixel(int x, int y);

// Puts the deal of a known seed on the table: Start's reset, with the
// generator seeded afterwards and the deal made again, so the cards do not
// depend on the clock, and the frame painted.
void StartSeeded(unsigned seed);

// Every card of the 52 in exactly one place, the counts in step, the cursor
// and the selection on the row.
void ExpectInvariants();

// Lays the named cards out as the row (the rest of the deal stays in the
// stock, every card still in exactly one place).
void LayRow(const std::vector<const char*>& names);

// The tests' press that is nothing but a press: the stick's press, which no
// step of the tick and no rule of the shell acts on. A test that needs a press
// for its own sake (every press applies the volume rule, every press while
// Start is held toggles the menu) presses this one, so that a new action for
// any other button breaks no test about something else.
constexpr Uint8 NEUTRAL_BUTTON = BUTTON_CLICK;

void Press(Uint8 button);
void Release(Uint8 button);

// A press and its release, one after the other, as the event loop takes them.
void PressAndRelease(Uint8 button);

// Plays a script of the player's buttons (its words in tools/replay.h)
// through the real event handling with the ticks run one at a time: every
// test that drives buttons tick by tick speaks it. A word it cannot play fails
// the test.
void Replay(const std::string& script);

// Puts an event in SDL's queue, as the console's joystick driver does.
void Push(SDL_Event event);
SDL_Event QuitEvent();
// A press and its release pushed together.
void Tap(Uint8 button);

// For a child process that plays as the program does: the hand-over armed,
// then main's start-up up to the first deal, ending the child with status 2
// where Init fails.
void StartUpAsMainDoes();

// Reads game state from another thread as the tick would see it.
template <typename Read> auto Locked(Read read)
{
    LockGame();
    const auto value = read();
    UnlockGame();
    return value;
}

// For a player thread beside the real event loop and timer thread: they wait
// for what the game has done, not for a time, so that they hold on a busy
// machine. WaitFor waits until what holds, read under the lock, for at most
// five seconds; Settle until the loop has taken and handled every event
// pushed so far; AfterTicks until then n more ticks have run whole.
bool WaitFor(const std::function<bool()>& what);
void Settle();
void AfterTicks(Uint32 n);

std::vector<Uint16> ScreenCopy();

// The arguments that start a test's own X server on a free display: it writes
// the display's number to descriptor fd once it listens, and with -noreset it
// stays as it is when its last client leaves (a default Xvfb resets then,
// and a client opening the display meanwhile is refused; classic SDL 1.2
// opens it twice as it starts).
std::vector<std::string> XvfbArguments(int fd, const char* size);
// Waits until the X server on display `name` answers a client, for at most
// ten seconds; whether it did.
bool DisplayAnswers(const std::string& name);

// The selected card is drawn a second time at alpha 110 over its tint, and
// the libraries round that blend differently: classic SDL 1.2 shifts the
// destination up and divides by 256, SDL2 under sdl12-compat expands through
// tables and divides by 255. Inside the selected card's place a channel may
// therefore be one step off; every other pixel is exact.
constexpr int BLEND_STEPS = 1;
bool Inside(const SDL_Rect& place, int x, int y);
// No RGB565 channel of a and b more than `steps` apart.
bool Close(Uint16 a, Uint16 b, int steps);
// Where the selected card lies on the screen in a picture that the snapshot
// tool makes with these options: the place of the card --select names, if
// any; its blend is where a frame may differ by BLEND_STEPS.
SDL_Rect SelectedPlace(const std::string& snapshotOptions);
// A picture and the snapshot options that make it: the lines "FILE OPTIONS"
// of a list such as docs/pictures.txt or tests/golden/frames.txt, comments
// and blank lines aside.
struct ListedPicture {
    std::string file;
    std::string options;
};
std::vector<ListedPicture> PicturesListed(const std::string& list);
// The screen shows the committed golden frame tests/golden/FILE, within
// BLEND_STEPS on the selected card.
void ExpectScreenIsGolden(const std::string& file);

// The shell words that start one of the build's programs. A cross build's
// tests run under an emulator (ACCORDION_EMULATOR, set by ctest), and so must
// every program they start: its words come first. StartProgram uses them; a
// command for std::system starts with them.
std::string ProgramCommand(const std::string& program);
// Whether the tests and the programs they start run under an emulator.
bool Emulated();

struct ChildResult {
    int exitStatus = -1;  // exit code, or -1 when killed by a signal
    std::string output;   // what it wrote to standard output
    std::string launcherArg0;
    std::string launcherDirectory;
    bool launcherRan = false;
};
// Starts a built program of the game as a child process, as a player starts it
// from a terminal: the termination signals at their defaults, the settings
// added to the environment, standard output into its file and standard error
// into its own (or, with an empty name, where the test's goes). A setting
// without '=' removes that variable.
// Every test that runs a built program starts it through here.
pid_t StartProgram(const char* program, const std::vector<std::string>& environment,
                   const std::string& outputFile, const std::string& errorFile);
// Puts SIGTERM, SIGINT, SIGHUP and SIGQUIT back to their defaults, which a
// shell may have changed for a background job.
void DefaultTerminationSignals();
// The text of a file, empty when there is none.
std::string FileText(const std::string& path);

// Whether a program started by StartProgram has its own handler in place for
// the signal (name as in "SIGTERM"). Under qemu-user /proc shows the
// emulator's handlers, which catch every signal from the start; there the
// program must have been started with QEMU_STRACE=1 and QEMU_LOG_FILENAME set
// to systemCalls, whose log shows its own: a sigaction that sets one and has
// returned.
bool CatchesSignal(pid_t process, int signalNumber, const char* name,
                   const std::string& systemCalls);

// Runs the test build of the game with extra environment settings; after
// signalAfterMs (if not negative) from when the game catches SIGTERM, it is
// sent SIGTERM.
ChildResult RunGame(const std::vector<std::string>& environment, int signalAfterMs,
                    const char* program = HANDOVER_PROGRAM);

// An X server of the test's own on a free display (Xvfb -displayfd), up
// once it answers, gone with the object.
class PrivateDisplay {
public:
    PrivateDisplay();
    ~PrivateDisplay() { Stop(); }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    bool Up() const { return !name_.empty(); }
    const std::string& Name() const { return name_; }
    void Stop();
    // Runs xdotool against this display; its standard output.
    std::string Xdotool(const std::string& arguments) const;

private:
    pid_t server_ = -1;
    std::string name_;
};

std::string TempDir();

// A fresh folder of TempDir's, removed with all it holds at the end of its
// scope, a failed assertion's included.
class ScopedDir {
public:
    ScopedDir() : path_(TempDir()) { }
    ~ScopedDir();
    ScopedDir(const ScopedDir&) = delete;
    ScopedDir& operator=(const ScopedDir&) = delete;
    // The path of a file in it.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
