// A fault-injection library for the built game, loaded with LD_PRELOAD: it
// stands in front of the library calls the game makes and fails one of them
// the way that call fails, and it can play a short session on the dummy
// drivers by itself.
//
//   ACCORDION_FAULT=NAME:N[:HOW]  the Nth call of NAME (counted from 1 over
//       the whole run, every thread) fails; HOW is "fail" (the default: a
//       null surface or timer, -1, a null pointer with ENOMEM, std::bad_alloc),
//       "exit=STATUS" (the call ends the process as SDL_mixer's MIDI layer
//       does) or "block" (the call never returns).
//   ACCORDION_FAULT_RECORD=FILE  written when the game hands over: per
//       function its calls in all, before the first SDL_PollEvent (the end
//       of start-up) and before main (the libraries' own loading); whether
//       the fault was made, whether the session's last press was given and
//       whether SDL_Quit ran (the normal end). Written also when a call
//       starts to block.
//   ACCORDION_FAULT_SESSION=whole|short  SDL_PollEvent hands the game the
//       keys of a session whenever its queue is empty (see below).
//
// Everything here may run with memory gone or inside a signal handler: it
// neither allocates nor locks.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* old, size_t size);
}

namespace {

enum Function {
    F_SDL_INIT,
    F_SET_VIDEO_MODE,
    F_MIX_OPEN_AUDIO,
    F_IMG_LOAD_RW,
    F_LOAD_BMP_RW,
    F_RW_FROM_CONST_MEM,
    F_CREATE_RGB_SURFACE,
    F_ADD_TIMER,
    F_SET_TIMER,
    F_MIX_LOAD_WAV_RW,
    F_JOYSTICK_OPEN,
    F_PTHREAD_CREATE,
    F_MALLOC,
    F_CALLOC,
    F_REALLOC,
    F_NEW,
    F_NEW_ARRAY,
    FUNCTION_COUNT
};

const char* const NAMES[FUNCTION_COUNT] = {
    "SDL_Init",           "SDL_SetVideoMode",     "Mix_OpenAudio", "IMG_Load_RW",  "SDL_LoadBMP_RW",
    "SDL_RWFromConstMem", "SDL_CreateRGBSurface", "SDL_AddTimer",  "SDL_SetTimer", "Mix_LoadWAV_RW",
    "SDL_JoystickOpen",   "pthread_create",       "malloc",        "calloc",       "realloc",
    "operator new",       "operator new[]",
};

enum class How { FAIL, EXIT, BLOCK };

struct Fault {
    int function = -1;
    unsigned long call = 0;
    How how = How::FAIL;
    int exitStatus = 0;
};

std::atomic<unsigned long> calls[FUNCTION_COUNT];
std::atomic<unsigned long> startUpCalls[FUNCTION_COUNT];
std::atomic<unsigned long> beforeMainCalls[FUNCTION_COUNT];
std::atomic<bool> startUpOver;
std::atomic<bool> injected;
std::atomic<bool> sessionDone;
std::atomic<bool> sdlQuit;

// Read once, on the first call of any of the wrappers: getenv neither
// allocates nor locks.
const Fault& TheFault()
{
    static Fault fault;
    static std::atomic<bool> read;
    if (read.load(std::memory_order_acquire))
        return fault;
    Fault parsed;
    if (const char* text = getenv("ACCORDION_FAULT")) {
        const char* colon = std::strchr(text, ':');
        for (int f = 0; colon && f < FUNCTION_COUNT; ++f)
            if (std::strlen(NAMES[f]) == static_cast<size_t>(colon - text) &&
                std::strncmp(NAMES[f], text, static_cast<size_t>(colon - text)) == 0)
                parsed.function = f;
        if (colon) {
            char* end = nullptr;
            parsed.call = std::strtoul(colon + 1, &end, 10);
            if (end && std::strncmp(end, ":exit=", 6) == 0) {
                parsed.how = How::EXIT;
                parsed.exitStatus = std::atoi(end + 6);
            } else if (end && std::strcmp(end, ":block") == 0) {
                parsed.how = How::BLOCK;
            }
        }
    }
    fault = parsed;
    read.store(true, std::memory_order_release);
    return fault;
}

void WriteRecord(bool blocking)
{
    const char* path = getenv("ACCORDION_FAULT_RECORD");
    if (!path)
        return;
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    char line[160];
    for (int f = 0; f < FUNCTION_COUNT; ++f) {
        const int length =
            std::snprintf(line, sizeof line, "%s\t%lu\t%lu\t%lu\n", NAMES[f], calls[f].load(),
                          startUpCalls[f].load(), beforeMainCalls[f].load());
        [[maybe_unused]] const ssize_t written = write(fd, line, static_cast<size_t>(length));
    }
    const int length =
        std::snprintf(line, sizeof line, "injected\t%d\nsession\t%d\nquit\t%d\nblocked\t%d\n",
                      injected.load() ? 1 : 0, sessionDone.load() ? 1 : 0, sdlQuit.load() ? 1 : 0,
                      blocking ? 1 : 0);
    [[maybe_unused]] const ssize_t written = write(fd, line, static_cast<size_t>(length));
    close(fd);
}

// Counts the call; true when this is the call that fails. An exit or a block
// happens here and does not return.
bool Fails(Function function)
{
    const unsigned long call = ++calls[function];
    const Fault& fault = TheFault();
    if (fault.function != function || fault.call != call)
        return false;
    injected = true;
    switch (fault.how) {
    case How::EXIT:
        exit(fault.exitStatus);
    case How::BLOCK:
        WriteRecord(true);
        for (;;)
            pause();
    case How::FAIL:
        break;
    }
    return true;
}

template <typename Pointer> Pointer Real(const char* name)
{
    return reinterpret_cast<Pointer>(dlsym(RTLD_NEXT, name));
}

// SDL's error text for a call made to fail, as SDL's own out-of-memory path
// sets it.
void SetError(const char* text)
{
    using SetErrorFunction = void (*)(const char*, ...);
    static const auto real = Real<SetErrorFunction>("SDL_SetError");
    if (real)
        real("%s", text);
}

// The sessions' keys as the desktop build reads them, each pressed and
// released; the game acts on one press a tick. The whole session: Option's
// page with the sound turned on, a deal from the stock, the menu opened and
// closed with Start, three new deals, Quit. The short one: Quit, for a fault in start-up that the
// game plays on from.
const SDLKey WHOLE_SESSION[] = {
    SDLK_ESCAPE, SDLK_DOWN, SDLK_b,      SDLK_b,      SDLK_x,      SDLK_UP,
    SDLK_b,      SDLK_y,    SDLK_ESCAPE, SDLK_ESCAPE, SDLK_ESCAPE, SDLK_b,
    SDLK_ESCAPE, SDLK_b,    SDLK_ESCAPE, SDLK_DOWN,   SDLK_DOWN,   SDLK_b,
};
const SDLKey SHORT_SESSION[] = {SDLK_ESCAPE, SDLK_UP, SDLK_b};
// Time between two events: a little less than the tick that works each press
// off, so that presses wait in the game's queue but the last one still comes
// late in the session.
constexpr Uint32 EVENT_GAP_MS = 40;

}  // namespace

namespace {

using Main = int (*)(int, char**, char**);
Main gameMain;

int CountedMain(int argc, char** argv, char** environment)
{
    for (int f = 0; f < FUNCTION_COUNT; ++f)
        beforeMainCalls[f] = calls[f].load();
    return gameMain(argc, argv, environment);
}

}  // namespace

extern "C" {

// The C library's start of the program, which calls main: the calls before
// it are the libraries' own loading, before any line of the game runs.
int __libc_start_main(Main main, int argc, char** argv, void (*init)(), void (*fini)(),
                      void (*loaderFini)(), void* stackEnd)
{
    using Start = int (*)(Main, int, char**, void (*)(), void (*)(), void (*)(), void*);
    static const auto real = Real<Start>("__libc_start_main");
    gameMain = main;
    return real(CountedMain, argc, argv, init, fini, loaderFini, stackEnd);
}

int SDL_Init(Uint32 flags)
{
    static const auto real = Real<int (*)(Uint32)>("SDL_Init");
    if (Fails(F_SDL_INIT)) {
        SetError("Out of memory");
        return -1;
    }
    return real(flags);
}

SDL_Surface* SDL_SetVideoMode(int width, int height, int bits, Uint32 flags)
{
    static const auto real = Real<SDL_Surface* (*)(int, int, int, Uint32)>("SDL_SetVideoMode");
    if (Fails(F_SET_VIDEO_MODE)) {
        SetError("Out of memory");
        return nullptr;
    }
    return real(width, height, bits, flags);
}

int Mix_OpenAudio(int frequency, Uint16 format, int channels, int chunkSize)
{
    static const auto real = Real<int (*)(int, Uint16, int, int)>("Mix_OpenAudio");
    if (Fails(F_MIX_OPEN_AUDIO)) {
        SetError("Out of memory");
        return -1;
    }
    return real(frequency, format, channels, chunkSize);
}

SDL_Surface* IMG_Load_RW(SDL_RWops* source, int freeSource)
{
    static const auto real = Real<SDL_Surface* (*)(SDL_RWops*, int)>("IMG_Load_RW");
    if (Fails(F_IMG_LOAD_RW)) {
        if (source && freeSource)
            SDL_RWclose(source);
        SetError("Out of memory");
        return nullptr;
    }
    return real(source, freeSource);
}

SDL_Surface* SDL_LoadBMP_RW(SDL_RWops* source, int freeSource)
{
    static const auto real = Real<SDL_Surface* (*)(SDL_RWops*, int)>("SDL_LoadBMP_RW");
    if (Fails(F_LOAD_BMP_RW)) {
        if (source && freeSource)
            SDL_RWclose(source);
        SetError("Out of memory");
        return nullptr;
    }
    return real(source, freeSource);
}

SDL_RWops* SDL_RWFromConstMem(const void* memory, int size)
{
    static const auto real = Real<SDL_RWops* (*)(const void*, int)>("SDL_RWFromConstMem");
    if (Fails(F_RW_FROM_CONST_MEM)) {
        SetError("Out of memory");
        return nullptr;
    }
    return real(memory, size);
}

SDL_Surface* SDL_CreateRGBSurface(Uint32 flags, int width, int height, int depth, Uint32 red,
                                  Uint32 green, Uint32 blue, Uint32 alpha)
{
    static const auto real =
        Real<SDL_Surface* (*)(Uint32, int, int, int, Uint32, Uint32, Uint32, Uint32)>(
            "SDL_CreateRGBSurface");
    if (Fails(F_CREATE_RGB_SURFACE)) {
        SetError("Out of memory");
        return nullptr;
    }
    return real(flags, width, height, depth, red, green, blue, alpha);
}

SDL_TimerID SDL_AddTimer(Uint32 interval, SDL_NewTimerCallback callback, void* param)
{
    static const auto real =
        Real<SDL_TimerID (*)(Uint32, SDL_NewTimerCallback, void*)>("SDL_AddTimer");
    if (Fails(F_ADD_TIMER)) {
        SetError("Out of memory");
        return nullptr;
    }
    return real(interval, callback, param);
}

int SDL_SetTimer(Uint32 interval, SDL_TimerCallback callback)
{
    static const auto real = Real<int (*)(Uint32, SDL_TimerCallback)>("SDL_SetTimer");
    if (Fails(F_SET_TIMER)) {
        SetError("Out of memory");
        return -1;
    }
    return real(interval, callback);
}

Mix_Chunk* Mix_LoadWAV_RW(SDL_RWops* source, int freeSource)
{
    static const auto real = Real<Mix_Chunk* (*)(SDL_RWops*, int)>("Mix_LoadWAV_RW");
    if (Fails(F_MIX_LOAD_WAV_RW)) {
        if (source && freeSource)
            SDL_RWclose(source);
        SetError("Out of memory");
        return nullptr;
    }
    return real(source, freeSource);
}

SDL_Joystick* SDL_JoystickOpen(int index)
{
    static const auto real = Real<SDL_Joystick* (*)(int)>("SDL_JoystickOpen");
    if (Fails(F_JOYSTICK_OPEN)) {
        SetError("Out of memory");
        return nullptr;
    }
    return real(index);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*run)(void*),
                   void* argument)
{
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = Real<Create>("pthread_create");
    if (Fails(F_PTHREAD_CREATE))
        return EAGAIN;
    return real(thread, attributes, run, argument);
}

void* malloc(size_t size)
{
    if (Fails(F_MALLOC)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    if (Fails(F_CALLOC)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_calloc(count, size);
}

void* realloc(void* old, size_t size)
{
    if (Fails(F_REALLOC)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_realloc(old, size);
}

int SDL_PollEvent(SDL_Event* event)
{
    static const auto real = Real<int (*)(SDL_Event*)>("SDL_PollEvent");
    static const auto ticks = Real<Uint32 (*)()>("SDL_GetTicks");
    static int next;
    static Uint32 due;
    if (!startUpOver.exchange(true))
        for (int f = 0; f < FUNCTION_COUNT; ++f)
            startUpCalls[f] = calls[f].load();
    const int got = real(event);
    const char* session = getenv("ACCORDION_FAULT_SESSION");
    if (got || !event || !session)
        return got;
    const bool whole = std::strcmp(session, "whole") == 0;
    const SDLKey* keys = whole ? WHOLE_SESSION : SHORT_SESSION;
    const int events = 2 * static_cast<int>(whole ? sizeof WHOLE_SESSION / sizeof(SDLKey)
                                                  : sizeof SHORT_SESSION / sizeof(SDLKey));
    if (next == events || ticks() < due)
        return got;
    const bool press = next % 2 == 0;
    *event = SDL_Event{};
    event->type = press ? SDL_KEYDOWN : SDL_KEYUP;
    event->key.state = press ? SDL_PRESSED : SDL_RELEASED;
    event->key.keysym.sym = keys[next / 2];
    ++next;
    // The last press, Quit's B, is in the game's hands.
    sessionDone = next >= events - 1;
    due = ticks() + EVENT_GAP_MS;
    return 1;
}

// Only the normal end shuts SDL down before it hands over.
void SDL_Quit()
{
    static const auto real = Real<void (*)()>("SDL_Quit");
    sdlQuit = true;
    real();
}

// The hand-over: the record is written, and the launcher starts without this
// library and its settings, which would fail its own calls.
int execl(const char* path, const char* arg, ...)
{
    WriteRecord(false);
    static char* argv[16];
    int count = 0;
    argv[count++] = const_cast<char*>(arg);
    va_list rest;
    va_start(rest, arg);
    while (count < 15 && (argv[count] = va_arg(rest, char*)) != nullptr)
        ++count;
    va_end(rest);
    argv[count] = nullptr;
    static char* environment[512];
    int kept = 0;
    for (char** setting = environ; *setting && kept < 511; ++setting)
        if (std::strncmp(*setting, "LD_PRELOAD=", 11) != 0 &&
            std::strncmp(*setting, "ACCORDION_FAULT", 15) != 0)
            environment[kept++] = *setting;
    environment[kept] = nullptr;
    return execve(path, argv, environment);
}

}  // extern "C"

void* operator new(size_t size)
{
    if (Fails(F_NEW))
        throw std::bad_alloc();
    if (void* memory = __libc_malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void* operator new[](size_t size)
{
    if (Fails(F_NEW_ARRAY))
        throw std::bad_alloc();
    if (void* memory = __libc_malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
