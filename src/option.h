// Option's page: how to play, where this game stands, and the sound switch.
// It opens from the menu's Option item, lies over the whole table and owns
// the input while it is open, as the menu does.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

extern SDL_Surface* font;
// Non-zero while the page is open; the menu stays open beneath it.
extern Uint8 isOption;
// The page's highlighted line.
extern Uint8 currOption;

enum OptionLine : Uint8 { OPTION_SOUND = 0, OPTION_BACK = 1, OPTION_LINES = 2 };

// Takes this game's state as it stands now and paints the page.
void OpenOption();
// The page's part of a tick: the stick steps between its lines, B acts on
// the highlighted one, X and Select go back to the menu. It paints nothing:
// the tick then shows the page, or the table with the menu open on Option.
void OptionTick();
// Start closes the page together with the menu: nothing is painted, the
// next tick paints the table.
void LeaveOption();
// The whole page; the next push sends all of it.
void ShowOption();
// The page painted only where it changed: the line that lit and the one that
// went out, or the sound switch's line. Whole when the screen showed
// something else.
void UpdateOption();
void ReleaseFont();

// The page's lines on how to play, the controls named as ControlName names
// them; a line that goes on from the one before starts with two spaces.
std::vector<std::string> HowToPlayLines();
// The page's lines about this game, worked out from the game state.
std::vector<std::string> GameStateLines();
// Whether a perfect game can still be reached from the table, as far as the
// search knows.
std::string StandingLine();
// How many pixels wide a line of page text is.
int TextWidth(const std::string& text);
