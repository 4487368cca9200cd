// The application shell: start-up, the event loop on the main thread,
// shutdown and the hand-over to the launcher.
#pragma once

#include <SDL.h>

#include "shared.h"

// The shell's globals that the floors below it reach (screen, image, done,
// tmSet, _timer, the lock and the pause) are declared in the seam, shared.h.
extern Sint8 _VOLUME;

// The first thing the program does: SIGTERM, SIGINT, SIGHUP and SIGQUIT
// become a quit that the event loop takes once its queue is empty; a crash
// (SIGSEGV, SIGBUS, SIGFPE, SIGPIPE) still hands over to the launcher.
void CatchSignals();
int Init();
// The normal end: SDL shut down, then the hand-over. Called by exit while the
// tick may still run (a library giving up), it hands over at once instead.
void Quit();

// Runs until done is set, handling every queued event in order.
void EventLoop();
void HandleEvent(const SDL_Event& event);
// Releases the pictures and the sounds once nothing paints or plays them.
void ReleaseArt();
