// What stands in for the console on a desktop, and what differs between the
// two: the video mode, the keyboard as the console's buttons, the launcher.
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
const char* LauncherDirectory();
const char* LauncherPath();
