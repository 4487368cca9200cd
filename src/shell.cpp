#include "shell.h"

#include <SDL_mixer.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>

#include "assets.h"
#include "game.h"
#include "game_hint.h"
#include "input.h"
#include "layout.h"
#include "menu.h"
#include "option.h"
#include "platform.h"
#include "platform_image.h"
#include "platform_threads.h"
#include "render.h"
#include "sound.h"

SDL_Surface* screen;
SDL_Surface* image;
Sint8 done;
SDL_TimerID tmSet;
const Uint8 _timer = 100;
Sint8 _VOLUME = 127;

namespace {

std::mutex gameLock;

// Sleep of the event loop when its queue is empty. Neither library can wait
// for an event (SDL_WaitEvent polls every 10 ms itself), and every poll pumps
// the window system, so polls are what an idle game costs. A press of Start
// still shows the menu, and a quit chosen in the menu still ends the game,
// within 25 ms, a frame and a half of a 60 Hz display.
constexpr Uint32 IDLE_WAIT_MS = 25;

// Where the run stands, for the ways out that do not pass through the end of
// main: a signal handler and an exit by a library read it.
enum Phase : int { STARTING, PLAYING, ENDING };
volatile sig_atomic_t phase = STARTING;
volatile sig_atomic_t quitSignalled;

// The hand-over alone, which is all that is safe inside a signal handler or a
// library's error path: the new program image replaces every thread at once,
// so nothing the tick uses is freed under it.
void HandOverAtOnce()
{
    EndOtherThreads();
    // The launcher inherits the signal mask: SDL's threads block the
    // termination signals, and a handler blocks its own signal.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    [[maybe_unused]] const int changed = chdir(LauncherDirectory());
    execl(LauncherPath(), LauncherPath(), static_cast<char*>(nullptr));
}

// Until the event loop runs nothing would read the quit, and start-up may be
// waiting inside a library: the handler hands over itself. A quit that finds
// no launcher ends the game as a quit in play does, with status 0.
extern "C" void OnQuitSignal(int signalNumber)
{
    if (PassedToMainThread(signalNumber))
        return;
    if (phase == STARTING) {
        HandOverAtOnce();
        _exit(EXIT_SUCCESS);
    }
    quitSignalled = 1;
}

extern "C" void OnFatalSignal(int signalNumber)
{
    // The main thread hands over, and ends this one.
    if (PassedToMainThread(signalNumber))
        for (;;)
            pause();
    char note[64] = "Accordion: fatal signal ";
    size_t length = sizeof "Accordion: fatal signal " - 1;
    if (signalNumber >= 10)
        note[length++] = static_cast<char>('0' + signalNumber / 10 % 10);
    note[length++] = static_cast<char>('0' + signalNumber % 10);
    for (const char c : ", handing over\n")
        if (c)
            note[length++] = c;
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, note, length);
    HandOverAtOnce();
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

// The C library tells an exit handler the exit's status (on_exit) where it
// can; the console's cannot.
#ifdef __GLIBC__
constexpr bool statusKnown = true;
#else
constexpr bool statusKnown = false;
#endif

// Any exit: the normal end after the event loop, the end of a failed start-up
// (Quit has then been tried already), or a library giving up.
void OnExit(int status)
{
    switch (phase) {
    case STARTING:
        if (statusKnown)
            printf("Unable to start: the game ended in start-up with status %d\n", status);
        else
            printf("Unable to start: the game ended in start-up\n");
        fflush(stdout);
        phase = ENDING;
        HandOverAtOnce();
        break;
    case PLAYING:
        // The normal end stops the ticks first; an exit while they may run
        // is a library giving up (Xlib when the display goes).
        if (TicksMayRun()) {
            if (statusKnown)
                printf("Unable to go on: the game ended in play with status %d\n", status);
            else
                printf("Unable to go on: the game ended in play\n");
            fflush(stdout);
        }
        Quit();
        break;
    default:
        break;
    }
}

#ifdef __GLIBC__
void OnExitWithStatus(int status, void*)
{
    OnExit(status);
}
#else
void OnExitWithoutStatus()
{
    OnExit(0);
}
#endif

[[noreturn]] void OnTerminate()
{
    if (const std::exception_ptr thrown = std::current_exception()) {
        try {
            std::rethrow_exception(thrown);
        } catch (const std::bad_alloc&) {
            OutOfMemory("the game");
        } catch (...) {
        }
    }
    EndWith("Unable to go on: the game met an error it cannot recover from\n");
}

// A signal that is ignored or already handled (nohup, a sanitizer) is left so.
void CatchIfDefault(int signalNumber, void (*handler)(int))
{
    struct sigaction action { };
    sigaction(signalNumber, nullptr, &action);
    if (action.sa_handler != SIG_DFL)
        return;
    action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signalNumber, &action, nullptr);
}

bool Decoded(const SDL_Surface* surface, const char* what)
{
    if (surface)
        return true;
    printf("Unable to decode the %s: %s\n", what, SDL_GetError());
    return false;
}

void StartRule()
{
    if (!isMenu) {
        isMenu = 1;
        ShowFrame();
        PushFrame();
    } else {
        isMenu = 0;
        LeaveOption();
        ShowFrame();
        // The menu's Quit has ended the ticks for good.
        if (!done) {
            SDL_RemoveTimer(tmSet);
            StartTicks();
        }
    }
}

void VolumeRule()
{
    if (isVolUPkey)
        _VOLUME = static_cast<Sint8>(std::min(_VOLUME + 10, 127));
    if (isVolDOWNkey)
        _VOLUME = static_cast<Sint8>(std::max(_VOLUME - 10, 0));
    Mix_Volume(-1, _VOLUME);
}

// Runs as a press reaches the flags, in the order the presses were made.
void PressRule()
{
    if (isStartKey)
        StartRule();
    else
        VolumeRule();
}

}  // namespace

void CatchSignals()
{
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        CatchIfDefault(signalNumber, OnQuitSignal);
    for (const int signalNumber : {SIGSEGV, SIGBUS, SIGFPE, SIGPIPE, SIGILL, SIGABRT})
        CatchIfDefault(signalNumber, OnFatalSignal);
}

void ArmHandOver()
{
    static bool armed;
    if (armed)
        return;
    armed = true;
    CatchSignals();
    std::set_terminate(OnTerminate);
#ifdef __GLIBC__
    on_exit(OnExitWithStatus, nullptr);
#else
    atexit(OnExitWithoutStatus);
#endif
}

void EndWith(const char* format, ...)
{
    // Formatted on the stack: this may be the end of memory.
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    const int length = vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    fflush(stdout);
    if (length > 0) {
        const size_t size = std::min(static_cast<size_t>(length), sizeof line - 1);
        [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, line, size);
    }
    phase = ENDING;
    HandOverAtOnce();
    _exit(EXIT_FAILURE);
}

void OutOfMemory(const char* what)
{
    EndWith("Unable to go on: memory ran out for %s\n", what);
}

int Init()
{
    PreparePlatform();
    SetPressRule(PressRule);
    // SDL's own fatal-signal handler would shut SDL down under a running
    // tick; the game's own handlers take its place.
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK |
                 SDL_INIT_NOPARACHUTE) < 0) {
        printf("Unable to init SDL: %s\n", SDL_GetError());
        return 0;
    }
    if (const char* driver = UnseenVideoDriver()) {
        printf("Unable to find a display: SDL would draw with its '%s' video driver, which "
               "shows nothing\n",
               driver);
        return 0;
    }
    screen = SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BITS, VideoModeFlags());
    if (!screen) {
        printf("Unable to set 320x240 video: %s\n", SDL_GetError());
        return 0;
    }
    DisplaySpoilt();
    SDL_WM_SetCaption("Accordion", "Accordion");
    if (Mix_OpenAudio(MIXER_RATE, MIXER_FORMAT, MIXER_CHANNELS, MIXER_SAMPLES) < 0) {
        printf("Unable to open audio: %s\n", Mix_GetError());
        return 0;
    }
    return LoadArt();
}

int LoadArt()
{
    image = IMG_Load_RW(SDL_RWFromConstMem(iImage, static_cast<int>(iImage_size)), 1);
    if (!Decoded(image, "card atlas"))
        return 0;
    image = KeyedArt(image);
    AtlasChanged();
    InitMenu_png(iMenu, static_cast<Sint32>(iMenu_size), MENU_X, MENU_Y, MENU_ITEMS, 0,
                 MENU_ITEM_HEIGHT);
    if (!Decoded(menu, "menu sprite"))
        return 0;
    SetDigit(DIGIT_WIDTH, DIGIT_HEIGHT);
    if (!Decoded(digit, "digit strip"))
        return 0;
    return 1;
}

void Quit()
{
    phase = ENDING;
    // A library ended the process while the game runs (Xlib when the display
    // goes): this thread may hold the game's lock or be the tick itself, and
    // SDL's teardown would wait for the tick or for the lost display.
    if (TicksMayRun()) {
        HandOverAtOnce();
        _exit(EXIT_FAILURE);
    }
    StopSearch();
    SDL_Quit();
    // exec does not flush stdio: a start-up message would be lost on a pipe.
    fflush(stdout);
    HandOverAtOnce();
}

void HandleEvent(const SDL_Event& received)
{
    SDL_Event event = received;
    TranslateKey(event);
    switch (event.type) {
    case SDL_JOYBUTTONDOWN:
        PressButton(event);
        break;
    case SDL_JOYBUTTONUP:
        ReleaseButton(event);
        break;
    case SDL_QUIT:
        done = 1;
        break;
    // The window was uncovered, restored, resized or changed focus: what it
    // shows may no longer be the last frame.
    case SDL_VIDEOEXPOSE:
    case SDL_ACTIVEEVENT:
    case SDL_VIDEORESIZE:
        DisplaySpoilt();
        break;
    default:
        break;
    }
}

void EventLoop()
{
    phase = PLAYING;
    SDL_Event event;
    for (;;) {
        LockGame();
        const bool got = SDL_PollEvent(&event) != 0;
        if (got)
            HandleEvent(event);
        else if (quitSignalled)
            done = 1;
        const bool finished = !got && done;
        UnlockGame();
        if (finished)
            return;
        if (!got)
            SDL_Delay(IDLE_WAIT_MS);
    }
}

void ReleaseArt()
{
    ReleaseSounds();
    ReleaseFont();
    SDL_FreeSurface(menu);
    menu = nullptr;
    SDL_FreeSurface(image);
    image = nullptr;
    AtlasChanged();
}

void LockGame()
{
    gameLock.lock();
}

void UnlockGame()
{
    gameLock.unlock();
}

void PauseTick(Uint32 ms)
{
    UnlockGame();
    SDL_Delay(ms);
    LockGame();
}
