// Pictures decoded from memory. A desktop has SDL_image; the console's SDL
// stack has none, and there IMG_Load_RW is the game's own PNG decoder, which
// gives the very surface SDL_image 1.2 gives (format, masks, flags, palette,
// colour key), so the art is keyed and drawn alike on both.
#pragma once

#include <SDL.h>

#ifdef GP2X
SDL_Surface* IMG_Load_RW(SDL_RWops* source, int freesource);
#else
#include <SDL_image.h>
#endif

// Decodes the PNG image that source holds; closes source when freesource is
// non-zero. On failure null, with the reason in SDL_GetError.
SDL_Surface* LoadPng_RW(SDL_RWops* source, int freesource);
