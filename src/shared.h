// The seam between the floors: the few globals and calls of the shell, the menu
// and the platform layer that code on a floor below them has to reach. Each is
// defined by its owner (shell.cpp, menu.cpp, platform.cpp); nothing else of
// those files is included from below, and the rules reach none of it.
#pragma once

#include <SDL.h>

// ---- the shell's ------------------------------------------------------------

// The 320 x 240 display surface; the tick, the menu, Option's page and the
// Start rule paint into it.
extern SDL_Surface* screen;
// The decoded card atlas, from Init until ReleaseArt.
extern SDL_Surface* image;
// Ends the event loop: set by a quit event or the menu's Quit.
extern Sint8 done;
// The tick timer StartTicks added last; the Start rule and the menu's Quit
// remove it.
extern SDL_TimerID tmSet;
extern const Uint8 _timer;

// The tick and the main thread's handling of an event never run at once:
// both hold this lock for their whole run.
void LockGame();
void UnlockGame();
// Sleeps with the lock released, so that input is still taken meanwhile: the
// tick's pause after a move.
void PauseTick(Uint32 ms);

// The endings for what the game cannot go on without, from any thread: the
// line (a printf format) written whole to standard output, then the hand-over
// at once; without a launcher the process ends with a failure status.
[[noreturn]] void EndWith(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "Unable to go on: memory ran out for " what.
[[noreturn]] void OutOfMemory(const char* what);

// ---- the menu's -------------------------------------------------------------

// The menu is open and owns the input: set and cleared by the Start rule,
// cleared by New Game; the input layer reads it at every press and tick.
extern Uint8 isMenu;

// ---- the platform's ---------------------------------------------------------

// Makes the console's buttons joystick 0: on the console the game reads them
// itself (src/platform_buttons.h); elsewhere SDL's joystick 0 is opened. The
// input layer calls it when it sets up the stick.
void OpenJoystick();
