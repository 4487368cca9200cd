// The game tick, on top of the rules (game_rules.h): the menu's steps or the
// play steps every _timer ms, the frame painted and pushed, the series of
// timers; and Start and EraseCard, the rules with a frame painted.
#pragma once

#include <SDL.h>

#include "game_rules.h"

// A fresh game dealt and painted (PaintFrame); the caller pushes it.
void Start();
// Paints what the state says the screen shows, where it differs from what
// it shows: Option's page while it is open, otherwise the table with the
// menu over it (UpdateOption, UpdateTable). The caller pushes it.
void ShowFrame();
// The selected card onto the card under the cursor, painted, pushed and held
// on screen for movePause with the lock let go.
void EraseCard();

// The tick, in the two callback forms that SDL_AddTimer and SDL_SetTimer take;
// SDL's timer thread runs it every _timer ms, with the game's lock held.
Uint32 DrawSet(Uint32 interval, void* param);
Uint32 DrawSet(Uint32 interval);

// Schedules the first tick of a series (at start-up and when Start closes the
// menu); any tick scheduled before it will not run.
void StartTicks();
// After this no tick runs any more.
void StopTicks();
// From the first StartTicks until StopTicks has returned; read from any thread.
bool TicksMayRun();

// Seams for the tests, the tools and the benchmark; the game itself leaves
// them alone.
// How long a move stays on screen before play goes on, in milliseconds;
// tests that play many games shorten it.
extern Uint32 movePause;
// Runs one tick at once on the calling thread; it re-arms only while a
// series of ticks is running.
void RunOneTick();
// For a driver that runs every tick itself: one tick as RunOneTick runs it,
// and any series of ticks that a rule started during it (a Start waiting for
// the tick closes the menu) ended before the lock is let go, so that no tick
// of the timer's can slip in between the driver's own.
void RunDrivenTick();
// The same for an event such a driver has handed on while holding the lock:
// ends any series its rule started, before the driver lets the lock go.
void EndDrivenSeries();
// Number of ticks that have run; for measuring the tick rate.
Uint32 TicksRun();
