#include "menu.h"

#include "platform_image.h"
#include "render_primitives.h"
#include "shared.h"

SDL_Surface* menu;
SDL_Rect _menu;
SDL_Rect _item;
Uint8 menuMax;
Uint8 _currMenu;
Uint8 isMenu;

namespace {

// The sprite holds the plain menu in its left half and the highlighted one in
// its right half. A sprite that failed to decode counts as 0x0: nothing is
// painted, but the highlight still moves.
void SetUp(SDL_Surface* sprite, Sint16 x, Sint16 y, Uint8 count, Uint8 itemTop, Uint8 itemHeight)
{
    SDL_FreeSurface(menu);
    ForgetArtCopies();
    menu = sprite;
    const Uint16 half = static_cast<Uint16>(sprite ? sprite->w / 2 : 0);
    const Uint16 height = static_cast<Uint16>(sprite ? sprite->h : 0);
    _menu = SDL_Rect{x, y, half, height};
    _item = SDL_Rect{0, itemTop, half, itemHeight};
    menuMax = count;
    menu = KeyedArt(menu);
}

}  // namespace

void InitMenu_png(const Uint8* data, Sint32 size, Sint16 x, Sint16 y, Uint8 count, Uint8 itemTop,
                  Uint8 itemHeight)
{
    if (isMenu)
        return;
    SetUp(IMG_Load_RW(SDL_RWFromConstMem(data, size), 1), x, y, count, itemTop, itemHeight);
}

// The BMP form of the menu set-up, as designed; the game's sprite is a PNG and
// only InitMenu_png is called.
void InitMenu(const Uint8* data, Sint32 size, Sint16 x, Sint16 y, Uint8 count, Uint8 itemTop,
              Uint8 itemHeight)
{
    if (isMenu)
        return;
    SetUp(SDL_LoadBMP_RW(SDL_RWFromConstMem(data, size), 1), x, y, count, itemTop, itemHeight);
}

void ShowMenu(Uint8 highlight)
{
    // The plain menu first, so that an earlier highlight is always erased.
    SDL_Surface* const sprite = ArtFor(menu, screen);
    PutSurface(sprite, screen, 0, 0, _menu.x, _menu.y, _menu.w, _menu.h);
    if (!highlight)
        return;
    const int band = _item.y + _currMenu * _item.h;
    PutSurface(sprite, screen, ScreenPosition(_menu.w + _item.x), ScreenPosition(band),
               ScreenPosition(_menu.x + _item.x), ScreenPosition(_menu.y + band), _item.w, _item.h);
}

void MenuItemUP()
{
    if (!isMenu)
        return;
    _currMenu = static_cast<Uint8>(_currMenu == 0 ? menuMax - 1 : _currMenu - 1);
}

void MenuItemDOWN()
{
    if (!isMenu)
        return;
    _currMenu = static_cast<Uint8>(_currMenu < menuMax - 1 ? _currMenu + 1 : 0);
}
