// What the game knows of the way to a perfect game from the table as it
// stands. A thread of its own at the lowest priority searches (game_solve.h)
// while the player plays; the tick asks for a search when the table changes
// and reads what is known, and R leads the way when one is known.
#pragma once

#include <SDL.h>

#include "game_solve.h"

// Set by R when the way's next step is a deal: the stock's back is framed in
// the cursor's colour until the next press.
extern Uint8 dealShown;

// A seam for the tests: while false no search starts, and every table stands
// as SEARCHING, so that R and Option's page do as they do before an answer.
extern bool searchOn;

// Called by the tick, with the game's lock held, after anything may have
// changed the table: when it has, what is known of the new table is taken at
// once (a table met before, a step along a way found, or a step from a table
// with no way), and otherwise a new search starts.
void SearchTable();
// What is known of the table as it stands: SEARCHING while the search runs,
// UNKNOWN where it gave up.
SolveResult TableStanding();
// R's lead: the cursor to the card of the way's next move or, with that card
// selected, to its target; a deal shown on the stock. False, with nothing
// changed, when no way is known or another card is selected.
bool LeadTheWay();
// Ends the search's thread; it stops within one slice of its work. Every
// way out of the game calls it before the hand-over.
void StopSearch();
