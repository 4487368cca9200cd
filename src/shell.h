// The application shell: start-up, the event loop on the main thread,
// shutdown and the hand-over to the launcher.
#pragma once

#include <SDL.h>

#include "shared.h"

// The shell's globals that the floors below it reach (screen, image, done,
// tmSet, _timer, the lock and the pause) are declared in the seam, shared.h.
extern Sint8 _VOLUME;

// The first thing the program does: from here on every way out of the
// process hands over to the launcher. The signals (CatchSignals); an
// exception nobody catches (std::terminate), with a line saying why; any
// exit: in start-up at once, with a line giving its status, and once the
// event loop has run through Quit, with such a line first when the ticks may
// still run (a library giving up). Arming it twice arms it once.
void ArmHandOver();
// SIGTERM, SIGINT, SIGHUP and SIGQUIT: before the event loop runs, the handler
// itself hands over, since start-up may be waiting inside a library; after
// that they become a quit that the loop takes once its queue is empty. A
// crash or an abort (SIGSEGV, SIGBUS, SIGFPE, SIGPIPE, SIGABRT) hands over
// with a line on standard error.
void CatchSignals();
int Init();
// The pictures decoded from the program's own bytes and fitted to the screen:
// Init does it once the screen is open.
int LoadArt();
// The normal end: SDL shut down, then the hand-over. Called by exit while the
// tick may still run (a library giving up), it hands over at once instead.
void Quit();

// Runs until done is set, handling every queued event in order.
void EventLoop();
void HandleEvent(const SDL_Event& event);
// Releases the pictures and the sounds once nothing paints or plays them.
void ReleaseArt();
