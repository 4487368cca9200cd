#include "platform_buttons.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef GP2X
#include <sys/utsname.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "input.h"
#include "shared.h"

namespace {

// The three registers, by their offset from 0xC0001184: the face and
// shoulder buttons, the volume buttons and the stick's press, the stick.
enum Register : Uint8 { FACE, EXTRA, STICK, REGISTERS };
constexpr off_t REGISTER_OFFSET[REGISTERS] = {0, 2, 20};
constexpr size_t BLOCK_BYTES = 22;

// Where each button's line is: a register and a bit, low while held.
struct Line {
    Register reg;
    Uint8 bit;
};
const Line LINES[BUTTON_COUNT] = {
    {STICK, 0}, {STICK, 1}, {STICK, 2}, {STICK, 3}, {STICK, 4},  {STICK, 5}, {STICK, 6},
    {STICK, 7}, {FACE, 8},  {FACE, 9},  {FACE, 10}, {FACE, 11},  {FACE, 12}, {FACE, 13},
    {FACE, 14}, {FACE, 15}, {EXTRA, 7}, {EXTRA, 6}, {EXTRA, 11},
};

constexpr Uint32 Bit(Uint8 button)
{
    return Uint32(1) << button;
}

// Directions that one stick cannot be held in at once.
constexpr Uint32 OPPOSITES[][2] = {
    {Bit(BUTTON_UP), Bit(BUTTON_DOWN)},
    {Bit(BUTTON_LEFT), Bit(BUTTON_RIGHT)},
    {Bit(BUTTON_UPLEFT), Bit(BUTTON_DOWNRIGHT)},
    {Bit(BUTTON_UPRIGHT), Bit(BUTTON_DOWNLEFT)},
};

// The most lines two hands can hold at once: a thumb on the stick three (a
// diagonal and the two directions beside it), the other thumb two face
// buttons side by side, the forefingers L and R.
constexpr int MOST_HELD = 3 + 2 + 2;

// The stand-in file, read afresh at every read, so that a script may write
// it in place or replace it by a rename; empty where there is none. It stays
// open, so that a read costs about what the console's load from its mapped
// registers does: two system calls, no path looked up. A file renamed over
// it or removed leaves the open one without a name, and the next read opens
// the name again.
std::string registerFile;
int registerFd = -1;
// The GPIO registers' page, mapped from /dev/mem on the console (public GP2X
// hardware pages: the MMSP2's GPIO button map); the tests map a file of
// their own in its place.
#ifdef GP2X
constexpr off_t GPIO_PAGE = static_cast<off_t>(0xC0001000u);
#endif
constexpr size_t GPIO_PAGE_BYTES = 0x1000;
constexpr size_t GPIO_REGISTERS = 0x184;
const volatile Uint16* gpio;
bool reading;
// The buttons the game has been told are held.
Uint32 reported;
bool toldNoGp2x;
bool toldGlitch;

SDL_Thread* reader;
std::atomic<bool> stopping;
bool stopsAtExit;

int Open(const char* path)
{
    const int fd = open(path, O_RDONLY);
    // The launcher the game hands over to has no use for it.
    if (fd >= 0)
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

bool ReadRegisters(Uint16 (&words)[REGISTERS])
{
    if (!registerFile.empty()) {
        struct stat named { };
        if (registerFd >= 0 && (fstat(registerFd, &named) != 0 || named.st_nlink == 0)) {
            close(registerFd);
            registerFd = -1;
        }
        if (registerFd < 0)
            registerFd = Open(registerFile.c_str());
        if (registerFd < 0)
            return false;
        Uint8 block[BLOCK_BYTES];
        const ssize_t got = pread(registerFd, block, sizeof block, 0);
        if (got != static_cast<ssize_t>(sizeof block))
            return false;
        for (int r = 0; r < REGISTERS; ++r)
            words[r] =
                static_cast<Uint16>(block[REGISTER_OFFSET[r]] | block[REGISTER_OFFSET[r] + 1] << 8);
        return true;
    }
    if (gpio) {
        for (int r = 0; r < REGISTERS; ++r)
            words[r] = gpio[(GPIO_REGISTERS + REGISTER_OFFSET[r]) / 2];
        return true;
    }
    return false;
}

Uint32 HeldButtons(const Uint16 (&words)[REGISTERS])
{
    Uint32 held = 0;
    for (Uint8 button = 0; button < BUTTON_COUNT; ++button)
        if (!(words[LINES[button].reg] >> LINES[button].bit & 1))
            held |= Bit(button);
    return held;
}

// What no player's hands can hold, or empty. Every line reading as held, as
// where no buttons are wired, is such a state.
std::string NoHandsCanHold(Uint32 held)
{
    for (const auto& pair : OPPOSITES)
        if ((held & pair[0]) && (held & pair[1]))
            return "the stick held two opposite ways";
    int count = 0;
    for (Uint8 button = 0; button < BUTTON_COUNT; ++button)
        count += (held & Bit(button)) != 0;
    if (count > MOST_HELD)
        return std::to_string(count) + " buttons held at once, more than two hands can hold (" +
               std::to_string(MOST_HELD) +
               ": three of the stick's lines, two face buttons under the other thumb, L and R)";
    return {};
}

// A button whose event finds SDL's queue full stays as reported, so the next
// read tries it again.
void Report(Uint32 held)
{
    const Uint32 changed = held ^ reported;
    for (Uint8 button = 0; button < BUTTON_COUNT; ++button) {
        if (!(changed & Bit(button)))
            continue;
        SDL_Event event = ButtonEvent(button, held & Bit(button));
        if (SDL_PushEvent(&event) == 0)
            reported ^= Bit(button);
    }
}

void CloseRegisters()
{
    registerFile.clear();
    if (registerFd >= 0)
        close(registerFd);
    registerFd = -1;
    if (gpio)
        munmap(const_cast<Uint16*>(gpio), GPIO_PAGE_BYTES);
    gpio = nullptr;
    reading = false;
    reported = 0;
}

// Where the registers are not read, SDL's joystick 0 is the buttons. On the
// console build, where SDL has none, nothing could end the game: the line
// says so, and the game hands over. (A tool that started no joystick
// subsystem asks for no controls.)
bool NoGp2x(const std::string& reason)
{
    CloseRegisters();
    [[maybe_unused]] const bool joystick = SDL_JoystickOpen(0) != nullptr;
#ifdef GP2X
    if (!joystick && SDL_WasInit(SDL_INIT_JOYSTICK))
        EndWith("No controls: %s, and SDL has no joystick; handing over\n", reason.c_str());
#endif
    if (!toldNoGp2x) {
        printf("Not a GP2X: %s; the buttons are SDL's joystick 0\n", reason.c_str());
        fflush(stdout);
        toldNoGp2x = true;
    }
    return false;
}

std::string Failed(const char* what, const char* where, int error)
{
    return std::string(what) + " " + where + " (" + strerror(error) + ")";
}

bool MapPage(const char* device, off_t at, std::string& why)
{
    const int memory = Open(device);
    if (memory < 0) {
        why = Failed("cannot open", device, errno);
        return false;
    }
    void* page = mmap(nullptr, GPIO_PAGE_BYTES, PROT_READ, MAP_SHARED, memory, at);
    const int mapError = errno;
    close(memory);
    if (page == MAP_FAILED) {
        why = Failed("cannot map the GPIO registers from", device, mapError);
        return false;
    }
    gpio = static_cast<const volatile Uint16*>(page);
    return true;
}

#ifdef GP2X
// Only the console's own kernel, Linux 2.4, has its GPIO there: elsewhere
// (qemu-arm on a PC, an ARM board), where the game may run as root, that
// address is other hardware's, which a read may disturb.
bool MapGpio(std::string& why)
{
    utsname system{};
    if (uname(&system) != 0 || std::strncmp(system.release, "2.4.", 4) != 0) {
        why = std::string("Linux ") + system.release + " is not the console's 2.4: /dev/mem unread";
        return false;
    }
    return MapPage("/dev/mem", GPIO_PAGE, why);
}
#endif

void Sleep(Reading pause)
{
    timeval left{0, static_cast<suseconds_t>(pause.count())};
    select(0, nullptr, nullptr, nullptr, &left);
}

int ReadUntilStopped(void*)
{
    // Ahead of the game's other threads where the kernel allows it (on the
    // console, where the game runs as root): woken at a tick, the reader then
    // runs at once instead of waiting behind a frame being painted, which
    // takes about 10 ms on the console's CPU. On LinuxThreads and on NPTL
    // alike this sets the calling thread's nice value alone.
    setpriority(PRIO_PROCESS, 0, -20);
    PaceReads(ReadButtons, Sleep, stopping);
    return 0;
}

}  // namespace

bool OpenButtons()
{
    if (reading)
        return true;
    const char* file = getenv("ACCORDION_BUTTON_REGISTERS");
    const char* where = file && *file ? file : "/dev/mem";
    if (file && *file) {
        const int fd = Open(file);
        if (fd < 0)
            return NoGp2x(Failed("cannot open", where, errno));
        registerFile = file;
        registerFd = fd;
    } else {
#ifdef GP2X
        std::string why;
        if (!MapGpio(why))
            return NoGp2x(why);
#else
        return NoGp2x("this build reads no registers from /dev/mem");
#endif
    }
    Uint16 words[REGISTERS];
    if (!ReadRegisters(words))
        return NoGp2x(std::string("fewer than the registers' 22 bytes in ") + where);
    const Uint32 held = HeldButtons(words);
    const std::string impossible = NoHandsCanHold(held);
    if (!impossible.empty())
        return NoGp2x(impossible + " in " + where);
    reading = true;
    toldGlitch = false;
    Report(held);
    return true;
}

bool ReadButtonsFromPage(const char* file)
{
    CloseRegisters();
    std::string why;
    reading = MapPage(file, 0, why);
    return reading;
}

std::atomic<unsigned> readsMade{0};

unsigned ButtonReadsMade()
{
    return readsMade.load();
}

void ReadButtons()
{
    Uint16 words[REGISTERS];
    if (!reading || !ReadRegisters(words))
        return;
    ++readsMade;
    const Uint32 held = HeldButtons(words);
    // A glitch of the lines mid-game: acted on, it would be a press of
    // every button at once (a deal, a jump, the menu).
    const std::string impossible = NoHandsCanHold(held);
    if (impossible.empty()) {
        Report(held);
    } else if (!toldGlitch) {
        printf("Ignored a read of the buttons: %s\n", impossible.c_str());
        fflush(stdout);
        toldGlitch = true;
    }
}

bool StartButtons()
{
    if (reader)
        return true;
    if (!OpenButtons())
        return false;
    stopping = false;
    reader = SDL_CreateThread(ReadUntilStopped, nullptr);
    if (!reader) {
        const std::string error = SDL_GetError();
        CloseRegisters();
        [[maybe_unused]] const bool joystick = SDL_JoystickOpen(0) != nullptr;
#ifdef GP2X
        if (!joystick)
            EndWith("Unable to start reading the buttons: %s, and SDL has no joystick; handing "
                    "over\n",
                    error.c_str());
#endif
        printf("Unable to start reading the buttons: %s\n", error.c_str());
        return false;
    }
    if (!stopsAtExit)
        stopsAtExit = atexit(StopButtons) == 0;
    return true;
}

void StopButtons()
{
    if (reader) {
        stopping = true;
        SDL_WaitThread(reader, nullptr);
        reader = nullptr;
    }
    CloseRegisters();
}
