// The drawing primitives over SDL surfaces, and the keying of decoded art:
// what the table view, the menu and Option's page all paint with. They know
// nothing of the game; a surface is always passed in.
#pragma once

#include <SDL.h>

#include <vector>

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

// The art's colours, one 0xRRGGBB a pixel row after row, widened to 8 bits
// as SDL widens them; SEE_THROUGH where its colour key lets through what is
// under it. Palette art is not the game's and is not read.
constexpr Uint32 SEE_THROUGH = 0x80000000u;
void ArtColours(SDL_Surface* art, std::vector<Uint32>& colours);

// The art as it is best blitted onto destination: a copy in the
// destination's 16-bit format, made at its first use and kept, whose colour
// key is a value no converted pixel takes, so that it lets through exactly
// what the art's key green does. A keyed 16-bit copy costs a fraction of
// converting each 24-bit pixel on every blit. Art whose per-surface alpha
// blends, and any destination not of 16 bits, get the art itself. A caller
// that has the art's colours (ArtColours) passes them, to save reading them.
SDL_Surface* ArtFor(SDL_Surface* art, const SDL_Surface* destination,
                    const std::vector<Uint32>* colours = nullptr);
// Drops every copy: called whenever art is decoded anew or released, since a
// new picture may come at a released one's address.
void ForgetArtCopies();
