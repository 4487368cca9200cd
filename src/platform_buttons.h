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

// Opens the registers and reads them once. Where they cannot be opened, or
// that first read shows what no player's hands can hold (the stick held two
// opposite ways, as when every line reads as held), this is no GP2X: says so
// once on standard output, opens SDL's own joystick 0 instead and returns
// false; the registers are then read no more.
bool OpenButtons();
// One read: a press or a release of joystick 0 pushed into SDL's queue for
// every button that changed since the game was last told. A read that finds
// the stand-in file too short changes nothing.
void ReadButtons();
// OpenButtons, then reads on a thread of its own until StopButtons (also run
// at exit, registered after and so before the shell's Quit).
bool StartButtons();
void StopButtons();
