// The sprite menu: New Game, Option, Quit, one item highlighted while open.
#pragma once

#include <SDL.h>

#include "shared.h"

// The sprite, and where it lies: _menu on the screen, _item the first item's
// band within the sprite's left half; menuMax items. Set by InitMenu_png.
extern SDL_Surface* menu;
extern SDL_Rect _menu;
extern SDL_Rect _item;
extern Uint8 menuMax;
// The highlighted item, moved by the tick; it stays when the menu closes.
extern Uint8 _currMenu;
// isMenu, whether the menu is open, is declared in the seam (shared.h): the
// input layer, below the menu, reads it too.

enum MenuItem : Uint8 { MENU_NEW_GAME = 0, MENU_OPTION = 1, MENU_QUIT = 2 };

void InitMenu_png(const Uint8* data, Sint32 size, Sint16 x, Sint16 y, Uint8 count, Uint8 itemTop,
                  Uint8 itemHeight);
void InitMenu(const Uint8* data, Sint32 size, Sint16 x, Sint16 y, Uint8 count, Uint8 itemTop,
              Uint8 itemHeight);
void ShowMenu(Uint8 highlight);
void MenuItemUP();
void MenuItemDOWN();
