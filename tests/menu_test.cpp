// The sprite menu: moving the highlight, painting it, setting it up.
#include <gtest/gtest.h>

#include "assets.h"
#include "menu.h"
#include "render.h"
#include "shell.h"
#include "support.h"

namespace {

// Moves and paints the sprite menu by calling its functions directly, then reads back globals and
// screen pixels. The tests set isMenu and _currMenu by hand, and ExpectMenu compares the painted
// screen with the sprite itself. Order matters around isMenu: the moves need it set, whereas
// InitMenu_png takes new values only while it is clear.
constexpr Uint16 TABLE = 0x4C4A;

class SpriteMenu : public GameTest { };

TEST_F(SpriteMenu, HighlightWrapsAroundOnlyWhileOpen)
{
    struct Case {
        Uint8 open, from;
        void (*move)();
        Uint8 to;
    };
    // With three items, up from 0 gives 2 and down from 2 gives 0. The last row of cases has the
    // menu closed, so the highlight must stay where it was.
    const Case cases[] = {
        {1, 0, MenuItemUP, 2},   {1, 2, MenuItemUP, 1},   {1, 1, MenuItemUP, 0},
        {1, 2, MenuItemDOWN, 0}, {1, 0, MenuItemDOWN, 1}, {1, 1, MenuItemDOWN, 2},
        {0, 0, MenuItemUP, 0},   {0, 2, MenuItemDOWN, 2}, {0, 1, MenuItemUP, 1},
    };
    for (const Case& c : cases) {
        isMenu = c.open;
        _currMenu = c.from;
        c.move();
        EXPECT_EQ(_currMenu, c.to) << "open " << int(c.open) << ", from " << int(c.from)
                                   << (c.move == MenuItemUP ? " up" : " down");
    }
}

// The menu on the screen shows the sprite's left half, with band `lit` taken
// from the right half (no band for -1).
void ExpectMenu(int lit)
{
    for (int y = 0; y < 54; ++y)
        for (int x = 0; x < 68; ++x) {
            // With `lit` 1, pixel (5, 20) gives 20 / 18 == 1, so its colour is read at (73, 20).
            // Rows 0 to 53 give bands 0 to 2, which is why -1 matches none.
            const int from = y / 18 == lit ? x + 68 : x;
            const Rgb colour = PixelAt(menu, from, y);
            ASSERT_EQ(ScreenPixel(243 + x, 180 + y), _565(colour.r, colour.g, colour.b))
                << "item " << lit << " lit, menu pixel (" << x << ", " << y << ")";
        }
}

TEST_F(SpriteMenu, PaintsTheCurrentItemHighlighted)
{
    struct Case {
        Uint8 highlight, current;
        int lit;
    };
    for (const Case& c : {Case{0, 1, -1}, Case{1, 0, 0}, Case{1, 1, 1}, Case{1, 2, 2}}) {
        // A fresh table under each case keeps the previous case's band from counting as this
        // one's.
        FillRec(screen, 0, 0, 320, 240, TABLE);
        _currMenu = c.current;
        ShowMenu(c.highlight);
        ExpectMenu(c.lit);
    }
    // Option, the band from (68, 18), lies at (243, 198).
    _currMenu = MENU_OPTION;
    ShowMenu(1);
    const Rgb orange = {247, 148, 28};
    bool found = false;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 68; ++x)
            found = found || ScreenPixel(243 + x, 198 + y) == _565(orange.r, orange.g, orange.b);
    EXPECT_TRUE(found) << "no orange label at (243, 198)";
}

TEST_F(SpriteMenu, APlainRepaintErasesAnEarlierHighlight)
{
    isMenu = 1;
    _currMenu = 2;
    ShowMenu(1);
    // Down from 2 wraps to 0, so band 2 must turn plain again as band 0 lights up.
    MenuItemDOWN();
    ShowMenu(1);
    ExpectMenu(0);
    ShowMenu(0);
    ExpectMenu(-1);
}

TEST_F(SpriteMenu, ShowsNoEdgeAgainstTheTable)
{
    StartSeeded(4);
    // The menu covers x 243 to 310 and y 180 to 233; both loops check its outermost pixels and
    // their neighbours just outside.
    for (int x = 242; x <= 311; ++x)
        for (int y : {179, 180, 233, 234})
            EXPECT_EQ(ScreenPixel(x, y), TABLE) << x << ", " << y;
    for (int y = 179; y <= 234; ++y)
        for (int x : {242, 243, 310, 311})
            EXPECT_EQ(ScreenPixel(x, y), TABLE) << x << ", " << y;
}

TEST_F(SpriteMenu, SettingUpIsIgnoredWhileTheMenuIsOpen)
{
    struct Case {
        Uint8 open;
        SDL_Rect menuRect, itemRect;
        Uint8 items;
    };
    // The open case must come first: it expects the values from before the call, which the closed
    // case then replaces. There the size 68 by 54 still comes from the sprite, not from 5 items of
    // height 9.
    const Case cases[] = {
        {1, {243, 180, 68, 54}, {0, 0, 68, 18}, 3},
        {0, {10, -20, 68, 54}, {0, 2, 68, 9}, 5},
    };
    for (const Case& c : cases) {
        isMenu = c.open;
        InitMenu_png(iMenu, static_cast<Sint32>(iMenu_size), 10, -20, 5, 2, 9);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menuMax, c.items);
        const SDL_Rect* rects[] = {&_menu, &_item};
        const SDL_Rect* wanted[] = {&c.menuRect, &c.itemRect};
        for (int r = 0; r < 2; ++r) {
            EXPECT_EQ(rects[r]->x, wanted[r]->x) << "open " << int(c.open) << ", rect " << r;
            EXPECT_EQ(rects[r]->y, wanted[r]->y) << "open " << int(c.open) << ", rect " << r;
            EXPECT_EQ(rects[r]->w, wanted[r]->w) << "open " << int(c.open) << ", rect " << r;
            EXPECT_EQ(rects[r]->h, wanted[r]->h) << "open " << int(c.open) << ", rect " << r;
        }
    }
}

TEST_F(SpriteMenu, ASpriteThatFailsToDecodePaintsNothing)
{
    const Uint8 notAnImage[] = "not an image";
    InitMenu_png(notAnImage, sizeof notAnImage, 243, 180, 3, 0, 18);
    EXPECT_EQ(menu, nullptr);
    FillRec(screen, 0, 0, 320, 240, 0x001F);
    isMenu = 1;
    // Moving still works without a sprite: up wraps to 2, while ShowMenu must leave every pixel
    // alone.
    MenuItemUP();
    ShowMenu(1);
    EXPECT_EQ(_currMenu, 2);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(ScreenPixel(x, y), 0x001F) << x << ", " << y;
}

}  // namespace
