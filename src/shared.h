// The seam between the floors: the few globals of the shell and the menu that
// code on a floor below them has to reach. Each is defined by its owner
// (shell.cpp, menu.cpp); nothing else of those files is included from below,
// and the rules reach none of it.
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

// ---- the menu's -------------------------------------------------------------

// The menu is open and owns the input: set and cleared by the Start rule,
// cleared by New Game; the input layer reads it at every press and tick.
extern Uint8 isMenu;
