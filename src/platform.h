// What stands in for the console on a desktop, and what differs between the
// two: the video mode, the keyboard as the console's buttons and the names
// of the controls, the launcher.
#pragma once

#include <SDL.h>

// How the mixer is opened, on both builds: the shell opens it so, and a
// desktop first tries its sound device so. 22050 Hz, signed 16-bit
// little-endian, stereo, 1024 samples a buffer.
constexpr int MIXER_RATE = 22050;
constexpr Uint16 MIXER_FORMAT = AUDIO_S16LSB;
constexpr int MIXER_CHANNELS = 2;
constexpr int MIXER_SAMPLES = 1024;

// Settings that must be made before SDL_Init.
void PreparePlatform();
Uint32 VideoModeFlags();
// After SDL_Init: the video driver SDL chose by itself when it draws where
// nobody can see it (no display on a desktop), or null.
const char* UnseenVideoDriver();
// Turns a desktop key event into the press or release of the console button
// that it stands for; every other event is left as it is.
void TranslateKey(SDL_Event& event);
// What the player calls a console button on this build: its name on the
// console, the keys that stand for it on a desktop.
const char* ControlName(Uint8 button);
// Whose names ControlName gives: this build's own, unless a tool asks for the
// other's (the snapshot tool pictures the console's page on a desktop).
enum class ControlNaming : Uint8 { CONSOLE, DESKTOP };
void NameControlsFor(ControlNaming naming);
// What a button does, in play or in the menu and on Option's page, in the
// words Option's page and every paper about the game use; "" for nothing.
enum class ControlPlace : Uint8 { PLAY, MENU };
const char* ControlAction(Uint8 button, ControlPlace place);
const char* LauncherDirectory();
const char* LauncherPath();
