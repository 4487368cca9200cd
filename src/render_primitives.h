// The drawing primitives over SDL surfaces, and the keying of decoded art:
// what the table view, the menu and Option's page all paint with. They know
// nothing of the game; a surface is always passed in.
#pragma once

#include <SDL.h>

// A coordinate cut to 16 bits, as the signed field of an SDL_Rect holds it.
Sint16 ScreenPosition(int value);

Uint16 _565(Uint8 red, Uint8 green, Uint8 blue);
void FillRec(SDL_Surface* surface, Uint16 x, Uint16 y, Uint16 w, Uint16 h, Uint16 colour);
void PutSurface(SDL_Surface* source, SDL_Surface* destination, Sint16 sx, Sint16 sy, Sint16 dx,
                Sint16 dy, Uint16 w, Uint16 h);

// A decoded image with key green (0, 255, 0), and only key green,
// transparent: the surface to keep in place of the decoded one. The art has no
// alpha channel, but a decoder may invent one (sdl12-compat 1.2.68 reads the
// digit strip's unused fourth byte as alpha, fills it with 0xFF and turns
// blending on, so the key matches nothing): that image is copied into its
// layout without alpha, and is then drawn as the art's own formats are.
SDL_Surface* KeyedArt(SDL_Surface* decoded);
