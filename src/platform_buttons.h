// The GP2X's own buttons. The console's SDL sees no joystick: its buttons are
// lines of the MMSP2's GPIO, which this layer reads from the registers itself
// and hands to the event loop as presses and releases of joystick 0, with the
// game's button numbers. The console build reads them through /dev/mem; where
// ACCORDION_BUTTON_REGISTERS names a file, that file stands in for the
// registers (on any build): its little-endian 16-bit words at offsets 0, 2
// and 20 are the registers at 0xC0001184, 0xC0001186 and 0xC0001198, read
// afresh at every read.
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>

// Opens the registers and reads them once. Where they cannot be opened, or
// that first read shows what no player's hands can hold (the stick held two
// opposite ways, as when every line reads as held), this is no GP2X: says so
// once on standard output, opens SDL's own joystick 0 instead and returns
// false; the registers are then read no more.
bool OpenButtons();
// One read: a press or a release of joystick 0 pushed into SDL's queue for
// every button that changed since the game was last told. A read that finds
// the stand-in file gone or too short changes nothing.
void ReadButtons();
// For the tests: the registers read from a page mapped from `file`, as the
// console build maps the GPIO registers' page from /dev/mem (the registers at
// its offsets 0x184, 0x186 and 0x198), by the reads that follow, without
// OpenButtons' first read; false where it cannot be mapped.
bool ReadButtonsFromPage(const char* file);
// OpenButtons, then reads on a thread of its own until StopButtons, which
// also runs at exit: registered after the shell's Quit, before it.
bool StartButtons();
void StopButtons();

// How often the reader reads. A tap of 10 ms must be seen, so no two reads
// may be 10 ms apart. It sleeps 1 ms between reads where the kernel can
// sleep that briefly (a desktop's: about 1.1 ms). The console's Linux 2.4
// counts time in ticks of 10 ms (HZ=100): there no sleep ends before the
// next tick, so the reader wakes once a tick, up to 10 ms after its last
// read (nanosleep would even add a tick and wake it 10 to 20 ms later;
// select, which the reader sleeps in, does not). A sleep that came back
// that late shows such a kernel, and the reader then reads on for 2 ms
// before it sleeps again: from its second wake on, its reads are at most
// 8 ms apart, plus however much later the kernel wakes it at one tick than
// at the one before, which must stay under the 2 ms it reads on; a 10 ms tap
// then always spans a read. On the console that takes a fifth of the CPU's
// time, which the game, whose worst frame takes a tenth, can spare. Were the
// console's clock to move only at its ticks too, reading on would reach the
// next tick each time, and the reader then reads on without sleeping: all of
// the CPU's spare time, and still no tap lost.
using Reading = std::chrono::microseconds;
constexpr Reading READ_SLEEP{1000};
constexpr Reading LATE_WAKE{4000};
constexpr Reading READ_ON{2000};

// The reader's loop, apart from the clock and the sleep it runs on: now()
// gives a Reading since any fixed moment, read() reads once, sleep(pause)
// sleeps.
template <typename Now, typename Read, typename Sleep>
void PaceReads(Now now, Read read, Sleep sleep, const std::atomic<bool>& stopping)
{
    bool lateWake = false;
    while (!stopping.load(std::memory_order_relaxed)) {
        const Reading woke = now();
        Reading since;
        for (;;) {
            read();
            since = now() - woke;
            // A clock set back ends the reading on, too.
            if (!lateWake || since < Reading::zero() || since >= READ_ON ||
                stopping.load(std::memory_order_relaxed))
                break;
        }
        // Reading on that ran into the next tick (a clock that only moves at
        // the kernel's ticks, or the reader kept waiting) would sleep to the
        // tick after it: it reads on instead.
        if (lateWake && since >= LATE_WAKE)
            continue;
        const Reading slept = now();
        sleep(READ_SLEEP);
        lateWake = now() - slept >= LATE_WAKE;
    }
}
