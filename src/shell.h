// The application shell: start-up, the event loop on the main thread,
// shutdown and the hand-over to the launcher.
#pragma once

#include <SDL.h>

// The 320 x 240 display surface; the tick and the Start rule paint into it.
extern SDL_Surface* screen;
// The decoded card atlas, from Init until ReleaseArt.
extern SDL_Surface* image;
// Ends the event loop: set by a quit event or the menu's Quit.
extern Sint8 done;
// The tick timer StartTicks added last; the Start rule and the menu's Quit
// remove it.
extern SDL_TimerID tmSet;
extern const Uint8 _timer;
extern Sint8 _VOLUME;

// How the mixer is opened: 22050 Hz, signed 16-bit little-endian, stereo,
// 1024 samples a buffer.
constexpr int MIXER_RATE = 22050;
constexpr Uint16 MIXER_FORMAT = AUDIO_S16LSB;
constexpr int MIXER_CHANNELS = 2;
constexpr int MIXER_SAMPLES = 1024;

// The first thing the program does: SIGTERM, SIGINT, SIGHUP and SIGQUIT
// become a quit that the event loop takes once its queue is empty; a crash
// (SIGSEGV, SIGBUS, SIGFPE, SIGPIPE) still hands over to the launcher.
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

// The tick and the main thread's handling of an event never run at once:
// both hold this lock for their whole run.
void LockGame();
void UnlockGame();
// Sleeps with the lock released, so that input is still taken meanwhile.
void PauseTick(Uint32 ms);
