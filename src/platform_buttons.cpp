#include "platform_buttons.h"

#include <fcntl.h>
#include <sys/select.h>
#include <unistd.h>
#ifdef GP2X
#include <sys/mman.h>
#endif

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "input.h"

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

// How often the buttons are read. A tap of 10 ms must be seen, so no two
// reads may be 10 ms apart. The reader sleeps 1 ms between reads where the
// kernel can sleep that briefly (a desktop's: about 1.1 ms). The console's
// Linux 2.4 counts time in timer ticks of 10 ms (HZ=100): no sleep there
// ends before the next tick, so the reader wakes once a tick, up to 10 ms
// after its last read (nanosleep would even add a tick, waking 10 to 20 ms
// later; select, used here, does not). A sleep that came back that late
// shows such a kernel, and the reader then reads on for 2 ms before it
// sleeps again: its reads around every tick are at most 8 ms apart, plus
// however much later the kernel wakes it at one tick than at the one before,
// less than the 2 ms it read on; a 10 ms tap always spans one. On the console
// that takes a fifth of the CPU's time, which the game can spare.
constexpr long SLEEP_US = 1000;
constexpr auto LATE_WAKE = std::chrono::milliseconds(4);
constexpr auto READ_ON = std::chrono::milliseconds(2);

// The stand-in file, or -1.
int registerFile = -1;
#ifdef GP2X
// The GPIO registers' page, mapped from /dev/mem (public GP2X hardware pages:
// the MMSP2's GPIO button map).
constexpr off_t GPIO_PAGE = static_cast<off_t>(0xC0001000u);
constexpr size_t GPIO_PAGE_BYTES = 0x1000;
constexpr size_t GPIO_REGISTERS = 0x184;
const volatile Uint16* gpio;
#endif
bool reading;
// The buttons the game has been told are held.
Uint32 reported;
bool toldNoGp2x;

SDL_Thread* reader;
std::atomic<bool> stopping;
bool stopsAtExit;

bool ReadRegisters(Uint16 (&words)[REGISTERS])
{
    if (registerFile >= 0) {
        Uint8 block[BLOCK_BYTES];
        if (pread(registerFile, block, sizeof block, 0) != static_cast<ssize_t>(sizeof block))
            return false;
        for (int r = 0; r < REGISTERS; ++r)
            words[r] =
                static_cast<Uint16>(block[REGISTER_OFFSET[r]] | block[REGISTER_OFFSET[r] + 1] << 8);
        return true;
    }
#ifdef GP2X
    if (gpio) {
        for (int r = 0; r < REGISTERS; ++r)
            words[r] = gpio[(GPIO_REGISTERS + REGISTER_OFFSET[r]) / 2];
        return true;
    }
#endif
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

// Every line reading as held, as where no buttons are wired, is such a state.
bool NoHandsCanHold(Uint32 held)
{
    for (const auto& pair : OPPOSITES)
        if ((held & pair[0]) && (held & pair[1]))
            return true;
    return false;
}

// A button whose event finds SDL's queue full stays as reported, so the next
// read tries it again.
void Report(Uint32 held)
{
    const Uint32 changed = held ^ reported;
    for (Uint8 button = 0; button < BUTTON_COUNT; ++button) {
        if (!(changed & Bit(button)))
            continue;
        const bool pressed = held & Bit(button);
        SDL_Event event{};
        event.type = pressed ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
        event.jbutton.which = 0;
        event.jbutton.button = button;
        event.jbutton.state = pressed ? SDL_PRESSED : SDL_RELEASED;
        if (SDL_PushEvent(&event) == 0)
            reported ^= Bit(button);
    }
}

void CloseRegisters()
{
    if (registerFile >= 0)
        close(registerFile);
    registerFile = -1;
#ifdef GP2X
    if (gpio)
        munmap(const_cast<Uint16*>(gpio), GPIO_PAGE_BYTES);
    gpio = nullptr;
#endif
    reading = false;
    reported = 0;
}

bool NoGp2x(const char* what, const char* where, const char* why = nullptr)
{
    CloseRegisters();
    if (!toldNoGp2x) {
        printf("Not a GP2X: %s %s%s%s%s; the buttons are SDL's joystick 0\n", what, where,
               why ? " (" : "", why ? why : "", why ? ")" : "");
        fflush(stdout);
        toldNoGp2x = true;
    }
    SDL_JoystickOpen(0);
    return false;
}

int Open(const char* path)
{
    const int fd = open(path, O_RDONLY);
    // The launcher the game hands over to has no use for it.
    if (fd >= 0)
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

int ReadUntilStopped(void*)
{
    using Clock = std::chrono::steady_clock;
    bool lateWake = false;
    while (!stopping.load(std::memory_order_relaxed)) {
        const Clock::time_point woke = Clock::now();
        for (;;) {
            ReadButtons();
            const Clock::duration since = Clock::now() - woke;
            // A clock set back ends the reading on, too.
            if (!lateWake || since < Clock::duration::zero() || since >= READ_ON ||
                stopping.load(std::memory_order_relaxed))
                break;
        }
        const Clock::time_point slept = Clock::now();
        timeval pause{0, SLEEP_US};
        select(0, nullptr, nullptr, nullptr, &pause);
        lateWake = Clock::now() - slept >= LATE_WAKE;
    }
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
        registerFile = Open(file);
        if (registerFile < 0)
            return NoGp2x("cannot open", where, strerror(errno));
    } else {
#ifdef GP2X
        const int memory = Open(where);
        if (memory < 0)
            return NoGp2x("cannot open", where, strerror(errno));
        void* page = mmap(nullptr, GPIO_PAGE_BYTES, PROT_READ, MAP_SHARED, memory, GPIO_PAGE);
        const int mapError = errno;
        close(memory);
        if (page == MAP_FAILED)
            return NoGp2x("cannot map the GPIO registers from", where, strerror(mapError));
        gpio = static_cast<const volatile Uint16*>(page);
#else
        // Only the console's own registers are at that address.
        return NoGp2x("this build reads no registers from", where);
#endif
    }
    Uint16 words[REGISTERS];
    if (!ReadRegisters(words))
        return NoGp2x("fewer than the registers' 22 bytes in", where);
    const Uint32 held = HeldButtons(words);
    if (NoHandsCanHold(held))
        return NoGp2x("the stick held two opposite ways in", where);
    reading = true;
    Report(held);
    return true;
}

void ReadButtons()
{
    Uint16 words[REGISTERS];
    if (reading && ReadRegisters(words))
        Report(HeldButtons(words));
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
        printf("Unable to start reading the buttons: %s\n", SDL_GetError());
        CloseRegisters();
        SDL_JoystickOpen(0);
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
