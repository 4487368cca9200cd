// Where everything lies: the screen, the table's row of cards, the menu, and
// the regions of the four embedded pictures. The drawing code reads the
// pictures by these regions and the art generator composes them by the same
// ones, so this header needs nothing but the standard library.
#pragma once

#include <cstdint>

// ---- the screen -------------------------------------------------------------

constexpr int SCREEN_WIDTH = 320;
constexpr int SCREEN_HEIGHT = 240;
constexpr int SCREEN_BITS = 16;  // RGB565

struct LayoutRgb {
    std::uint8_t r, g, b;
};

// Key green, transparent in every picture. Red and blue are 0, so as a pixel
// of each decoded picture (24-bit PNG and BMP, 32-bit BMP, red and blue either
// way round) it is green's middle byte alone: 0xFF00.
constexpr LayoutRgb KEY_GREEN_RGB = {0, 255, 0};
constexpr std::uint32_t KEY_GREEN = std::uint32_t{KEY_GREEN_RGB.g} << 8;

// The table's colour, which is also the menu sprite's background, so that the
// menu merges with the table.
constexpr LayoutRgb TABLE_RGB = {75, 137, 84};

// ---- the row of cards -------------------------------------------------------

// Card i of the row lies in column i mod 6 of line i div 6; each line covers
// the top half of the one above it.
constexpr int CARDS_PER_LINE = 6;
constexpr int ROW_X = 4, ROW_Y = 4;
constexpr int CARD_STEP_X = 39, CARD_STEP_Y = 24;
constexpr int RowCardX(int index)
{
    return ROW_X + CARD_STEP_X * (index % CARDS_PER_LINE);
}
constexpr int RowCardY(int index)
{
    return ROW_Y + CARD_STEP_Y * (index / CARDS_PER_LINE);
}

// ---- the card atlas -------------------------------------------------------

// A rectangle of a picture, with the field widths of an SDL_Rect.
struct Region {
    std::int16_t x, y;
    std::uint16_t w, h;
};

constexpr int ATLAS_WIDTH = 106, ATLAS_HEIGHT = 204;

constexpr Region ATLAS_FACE = {70, 41, 36, 49};  // the blank face
constexpr Region ATLAS_BACK = {70, 91, 31, 44};
constexpr Region ATLAS_CURSOR = {69, 135, 37, 50};
constexpr Region ATLAS_EMBLEM = {79, 0, 19, 28};  // the ace of spades' large spade

// Places on a card, from its top left. The face's white interior, which the
// selection's tint covers exactly; the emblem, over the ace's centre pip.
constexpr Region FACE_INTERIOR = {1, 1, 33, 46};
constexpr int CARD_EMBLEM_X = 8, CARD_EMBLEM_Y = 10;

// The pips of the ranks ace to ten: posKind[rank] lists rank + 1 places out
// of posKindXY, each the (x, y) of a pip on the card.
inline constexpr std::uint8_t posKindXY[17][2] = {
    {14, 20}, {14, 5},  {14, 35}, {7, 5},   {21, 5}, {7, 35},  {21, 35}, {7, 20},  {21, 20},
    {14, 12}, {14, 28}, {7, 15},  {21, 15}, {7, 25}, {21, 25}, {14, 10}, {14, 30},
};
inline constexpr std::uint8_t posKind[10][10] = {
    {0},
    {1, 2},
    {0, 1, 2},
    {3, 4, 5, 6},
    {0, 3, 4, 5, 6},
    {3, 4, 5, 6, 7, 8},
    {3, 4, 5, 6, 7, 8, 9},
    {3, 4, 5, 6, 7, 8, 9, 10},
    {0, 3, 4, 5, 6, 11, 12, 13, 14},
    {3, 4, 5, 6, 11, 12, 13, 14, 15, 16},
};
// Pips below the middle row, that of the centre pip, face the other way.
constexpr int PIP_MIDDLE_ROW = posKindXY[0][1];

// Every turned picture is its upright twin turned by 180 degrees, in a cell
// of the same size. Suits: 0 hearts, 1 diamonds (red), 2 spades, 3 clubs.

// The corner rank glyphs, a row for each colour, the turned row 8 below.
constexpr Region GlyphRegion(int suit, int rank, bool turned)
{
    return {static_cast<std::int16_t>(6 * rank),
            static_cast<std::int16_t>(16 * (suit / 2) + (turned ? 8 : 0)), 6, 7};
}

constexpr Region PipRegion(int suit, bool turned)
{
    return {static_cast<std::int16_t>(14 * suit + (turned ? 7 : 0)), 32, 7, 8};
}

// The small suit symbol of the corner index.
constexpr Region MarkRegion(int suit, bool turned)
{
    return {static_cast<std::int16_t>(57 + 10 * suit + (turned ? 5 : 0)), 32, 5, 7};
}

// Jack, queen and king (ranks 10 to 12): the upper half as drawn, the lower
// half the same turned.
constexpr Region CourtRegion(int suit, int rank)
{
    return {static_cast<std::int16_t>(23 * (rank - 10)), static_cast<std::int16_t>(41 * (suit + 1)),
            23, 40};
}

// ---- the menu sprite, the digit strip, the badge --------------------------

// Three item bands, the plain look in the left half and the highlighted look
// in the right half.
constexpr int MENU_ITEMS = 3;
constexpr int MENU_ITEM_WIDTH = 68, MENU_ITEM_HEIGHT = 18;
constexpr int MENU_X = 243, MENU_Y = 180;  // on the screen

// The numerals 0 to 9 side by side.
constexpr int DIGIT_WIDTH = 10, DIGIT_HEIGHT = 13;

constexpr int BADGE_WIDTH = 50, BADGE_HEIGHT = 10;
