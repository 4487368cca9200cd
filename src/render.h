// Drawing primitives, the card renderer, the table view, the number display
// and the maker's badge.
#pragma once

#include <SDL.h>

#include "layout.h"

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

// Called when the atlas `image` has been decoded or released, so that the
// card renderer's copy of it in the screen's format follows.
void AtlasChanged();

// Something outside the game (a window over ours, a minimise, a new window)
// may have spoilt what the display shows: the next push goes out whatever
// the frame.
void DisplaySpoilt();
// A seam for the tests: the number of pushes that went out to the display.
Uint32 ScreensPushed();

// Composes one card at (x, y) from atlas pieces: nothing for EMPTY_SUIT, the
// back for CARD_BACK. Its pips stand where posKind and posKindXY (layout.h) say.
void DrawCard(Uint16 x, Uint16 y, Uint8 suit, Uint8 rank);

// The table's green as a screen pixel; Option's page lies on it too.
Uint16 TableColour();
// The table view ("pan", the table): background, row, selection, cursor,
// stock, discard, badge and count, painted whole from the game state.
void DrawPan();
// The cursor frame around the row's card mx.
void DrawCursor();

// A frame of play, as every painter shows it: the table view and, while the
// menu is closed, the menu in its closed look over it. An open menu is painted
// over the frame by whoever opened it.
void PaintFrame();
// Shows the whole screen on the display, unless the display already shows
// this very frame: one identical to the frame pushed last, with nothing
// having spoilt the display since. A frame that differs goes out at once.
void PushFrame();

// The number display: the decoded digit strip, its glyph size and the
// colour behind each glyph (0: none). Set by SetDigit at start-up.
extern SDL_Surface* digit;
extern Uint8 _dig_width;
extern Uint8 _dig_height;
extern Uint32 _dig_back;
// The maker's badge, decoded by PutKivo at the first frame.
extern SDL_Surface* Kivo;
void SetDigit(Uint8 width, Uint8 height);
void SetDigitBack(Uint32 colour);
// The low `count` digits of value, right-aligned from (x, y).
void PutDigit(Uint32 value, Uint8 count, Sint16 x, Sint16 y);
void PutKivo(Sint16 x, Sint16 y);
