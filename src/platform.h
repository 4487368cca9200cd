// What stands in for the console on a desktop, and what differs between the
// two: the video mode, the keyboard as the console's buttons and the names
// of the controls, the launcher.
#pragma once

#include <SDL.h>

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
// Makes the console's buttons joystick 0: on the console the game reads them
// itself (src/platform_buttons.h); elsewhere SDL's joystick 0 is opened.
void OpenJoystick();
const char* LauncherDirectory();
const char* LauncherPath();
