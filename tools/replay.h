// A script of console buttons played through the game's own event handling,
// with one tick after each press: the same presses give the same game on
// every build. Used by the tests and by accordion-snapshot.
#pragma once

#include <SDL.h>

#include <string>

// A press or a release of a console button, as the event loop takes it.
SDL_Event ButtonEvent(Uint8 button, bool pressed);

// The button a script writes as this letter: Y B X A deal, select, cancel,
// U D L R the stick, S Start, E Select. -1 for any other letter.
int ButtonOfLetter(char letter);

// Plays words such as "Y" (a tap, then a tick), "L*3" (three taps) or "L+5"
// (L held for five ticks, then released). Returns false, with the reason in
// error, at a word it cannot read; the words before it have been played.
bool Replay(const std::string& script, std::string& error);
