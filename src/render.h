// The card renderer, the table view, the frame painted and pushed, the number
// display and the maker's badge, over the primitives of render_primitives.h.
#pragma once

#include <SDL.h>

#include <vector>

#include "layout.h"
#include "render_primitives.h"

// Called when the atlas `image` (or any other picture) has been decoded,
// swapped or released, so that the copies in the screen's format follow.
void AtlasChanged();

// Something outside the game (a window over ours, a minimise, a new window)
// may have spoilt what the display shows: the next frame is painted whole
// and the next push sends the whole screen.
void DisplaySpoilt();
// Seams for the tests: the number of pushes that went out to the display,
// and the rectangles pushed since the last call (the whole screen once more
// than a hundred were).
Uint32 ScreensPushed();
std::vector<SDL_Rect> TakeRectsPushed();

// Composes one card at (x, y) from atlas pieces: nothing for EMPTY_SUIT, the
// back for CARD_BACK. Its pips stand where posKind and posKindXY (layout.h) say.
void DrawCard(Uint16 x, Uint16 y, Uint8 suit, Uint8 rank);

// The table's green as a screen pixel; Option's page lies on it too.
Uint16 TableColour();
// The table view ("pan", the table): background, row, selection, cursor,
// stock, discard, badge and count, painted whole from the game state. It
// paints and nothing more; what the screen is known to hold, and what the
// next push sends, are the frame painters' (PaintFrame, UpdateTable).
void DrawPan();
// The cursor frame around the row's card mx.
void DrawCursor();

// A frame of play, as every painter shows it: the table view and the menu over
// it, highlighted while it is open, so that no frame pushed while the menu is
// open (the one at the end of a move's pause included) hides it. Painted
// whole; the next push sends the whole screen.
void PaintFrame();
// The same frame, painted only where the game state now differs from what
// the screen shows: a cursor step repaints the two places of the row it left
// and entered, a move the places of the row that changed, the count, the
// stock and the discard only when they change, the menu only the bands that
// light or go out. Decided from the state alone; with nothing changed it
// paints nothing. When the screen shows something else (Option's page, a
// new screen) it paints the frame whole.
void UpdateTable();

// What the screen holds, as the frame painters last left it.
enum class Shown { UNKNOWN, TABLE, PAGE };
Shown ScreenShows();
// A painter that painted the whole screen says what it shows; the next push
// sends all of it.
void ScreenNowShows(Shown what);
// Runs paint with the screen clipped to area (within any clip it already
// has), so that it changes nothing outside, and has the next push send area.
void RepaintArea(const SDL_Rect& area, void (*paint)(const SDL_Rect& area));

// Sends to the display what changed since the last push, with
// SDL_UpdateRects: nothing when nothing did, the whole screen when the
// display may have been spoilt since (DisplaySpoilt).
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
