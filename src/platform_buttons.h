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
// opposite ways, as when every line reads as held, or more buttons held at
// once than two hands can), this is no GP2X: says so once on standard
// output, opens SDL's own joystick 0 instead and returns false; the
// registers are then read no more. On the console build, where SDL then has
// no joystick either, the line says that the game hands over.
bool OpenButtons();
// One read: a press or a release of joystick 0 pushed into SDL's queue for
// every button that changed since the game was last told. A read that finds
// the stand-in file gone or too short changes nothing, and so does one that
// shows what no hands can hold: the first such read is told on standard
// output.
void ReadButtons();
// For the tests: the registers read from a page mapped from `file`, as the
// console build maps the GPIO registers' page from /dev/mem (the registers at
// its offsets 0x184, 0x186 and 0x198), by the reads that follow, without
// OpenButtons' first read; false where it cannot be mapped.
bool ReadButtonsFromPage(const char* file);
// OpenButtons, then reads on a thread of its own until StopButtons, which
// also runs at exit: registered after the shell's Quit, before it. False
// when the buttons are not read, the reader's thread not started included.
bool StartButtons();
void StopButtons();
// Reads of the registers made so far, for a tap to know it has been read.
unsigned ButtonReadsMade();

// How often the reader reads: once a wake, then it sleeps READ_PERIOD. On a
// desktop's kernel it wakes a little less than 100 times a second; on the
// console's Linux 2.4, which counts time in ticks of 10 ms (HZ=100), a
// select of 10 ms ends at the next tick (nanosleep would add a tick; select,
// which the reader sleeps in, does not), so it wakes once a tick: 100 times
// a second either way, with nothing read or spun between wakes. Two reads
// are then 10 ms apart, plus however late a wake comes, and a tap of
// TAP_HELD (20 ms) or longer always spans a read: far shorter than a
// player's tap, and never lost.
using Reading = std::chrono::microseconds;
constexpr Reading READ_PERIOD{10000};
constexpr Reading TAP_HELD{20000};

// The reader's loop, apart from the sleep it runs on: read() reads once,
// sleep(pause) sleeps.
template <typename Read, typename Sleep>
void PaceReads(Read read, Sleep sleep, const std::atomic<bool>& stopping)
{
    while (!stopping.load(std::memory_order_relaxed)) {
        read();
        sleep(READ_PERIOD);
    }
}
