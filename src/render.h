// The card renderer, the table view, the frame painted and pushed, the number
// display and the maker's badge, over the primitives of render_primitives.h.
#pragma once

#include <SDL.h>

#include "layout.h"
#include "render_primitives.h"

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

// A frame of play, as every painter shows it: the table view and the menu over
// it, highlighted while it is open, so that no frame pushed while the menu is
// open (the one at the end of a move's pause included) hides it.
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
