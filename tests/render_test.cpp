// Drawing primitives, the card renderer, the number display and the table
// view, checked against pictures composed from the art's own regions.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "game.h"
#include "menu.h"
#include "render.h"
#include "shell.h"
#include "support.h"

namespace {

// Lay compares an unpacked pixel with this exact value, since nearby greens share its packed form
// 0x07E0 and could no longer be told apart after packing.
const Rgb KEY_GREEN = {0, 255, 0};
// The table's colour (75, 137, 84) as it packs: 75 / 8 = 9, 137 / 4 = 34 and 84 / 8 = 10 give
// 0x4800 + 0x0440 + 0x000A.
constexpr Uint16 TABLE = 0x4C4A;

// Expected colours pass through the same packing as the painted ones, so two colours that differ
// only in the dropped low bits count as equal in every comparison.
Uint16 Packed(const Rgb& colour)
{
    return _565(colour.r, colour.g, colour.b);
}

// A whole screen's pixel values.
struct Picture {
    // Rows lie one after another, 320 values each, so (x, y) is at y * 320 + x. The accessor
    // checks no bounds; callers keep to 0..319 and 0..239.
    std::vector<Uint16> px = std::vector<Uint16>(320 * 240);
    Uint16& at(int x, int y) { return px[y * 320 + x]; }
};

// The result is a copy: what is painted later does not change it, so a test can take one picture
// before a drawing call and another after it.
Picture ScreenPicture()
{
    Picture picture;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            picture.at(x, y) = ScreenPixel(x, y);
    return picture;
}

// Paints the real screen as well as returning its picture. A test calls it just before the drawing
// under test, so that the expected picture and the screen start from the same ground and nothing
// of the previous case is left.
Picture Filled(Uint16 colour)
{
    FillRec(screen, 0, 0, 320, 240, colour);
    return ScreenPicture();
}

// One piece copied from a region of an image: source, destination, size.
struct Piece {
    // The tables below fill this by position: the source corner first, then the destination
    // corner, then the size. Swapping two fields still compiles and merely expects another
    // picture.
    int sx, sy, dx, dy, w, h;
};

// Lays a piece on the picture as a colour-keyed copy would, cut at the edges.
void Lay(Picture& picture, SDL_Surface* from, const Piece& piece)
{
    for (int j = 0; j < piece.h; ++j)
        for (int i = 0; i < piece.w; ++i) {
            // Only the destination is cut here. The source region has to lie inside the image
            // already, which is why the blit cases spell out the part that is left after clipping.
            const int x = piece.dx + i, y = piece.dy + j;
            if (x < 0 || x >= 320 || y < 0 || y >= 240)
                continue;
            // The key is tested on the unpacked colour. (0, 254, 0) is therefore laid, although it
            // packs to the same 0x07E0 as the key.
            const Rgb colour = PixelAt(from, piece.sx + i, piece.sy + j);
            if (!(colour == KEY_GREEN))
                picture.at(x, y) = Packed(colour);
        }
}

// The place and value of the first pixel that differs, or "" when none does.
std::string FirstDifference(Picture& expected, Picture& actual)
{
    // Scans row by row, so the place reported is the leftmost difference in the topmost row that
    // has one. The empty string for equal pictures lets a failed EXPECT_EQ print the place and
    // both values.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            if (expected.at(x, y) != actual.at(x, y)) {
                char text[80];
                std::snprintf(text, sizeof text, "(%d, %d): expected 0x%04X, got 0x%04X", x, y,
                              expected.at(x, y), actual.at(x, y));
                return text;
            }
    return "";
}

// The pieces, laid in order, show on the screen wherever they are not key green.
void ExpectShown(SDL_Surface* from, std::initializer_list<Piece> pieces)
{
    // The expected picture starts as the screen itself, so pixels outside the pieces and under key
    // green agree by construction: only the opaque pixels of the pieces are tested. Where pieces
    // overlap the later one counts. The failure message reads the first piece, so the list must
    // not be empty.
    Picture expected = ScreenPicture();
    for (const Piece& piece : pieces)
        Lay(expected, from, piece);
    Picture actual = ScreenPicture();
    EXPECT_EQ(FirstDifference(expected, actual), "")
        << "first region (" << pieces.begin()->sx << ", " << pieces.begin()->sy << ") at ("
        << pieces.begin()->dx << ", " << pieces.begin()->dy << ")";
}

class Primitives : public GameTest { };

TEST_F(Primitives, PacksColoursDroppingTheLowBits)
{
    // Red and blue lose three bits and green two. The last two cases sit on either side of that
    // step: 7, 3, 7 are the largest values that pack to zero, and 8, 4, 8 the smallest that give
    // one in each field.
    struct Case {
        Uint8 r, g, b;
        Uint16 packed;
    };
    for (const Case& c : {Case{75, 137, 84, 0x4C4A}, Case{0, 88, 37, 0x02C4},
                          Case{255, 170, 170, 0xFD55}, Case{255, 255, 255, 0xFFFF},
                          Case{0, 255, 0, 0x07E0}, Case{7, 3, 7, 0x0000}, Case{8, 4, 8, 0x0821}})
        EXPECT_EQ(_565(c.r, c.g, c.b), c.packed)
            << int(c.r) << ", " << int(c.g) << ", " << int(c.b);
}

TEST_F(Primitives, FillChangesOnlyThePartInsideTheScreen)
{
    // The expected edges are written out instead of computed, so the clipping is not checked
    // against a copy of itself. At x 310 a width of 20 is cut to end at 320; at -10 only columns 0
    // to 9 are left. Equal edges expect no change.
    struct Case {
        Uint16 x, y, w, h;
        int left, top, right, bottom;  // the pixels expected filled, right and bottom exclusive
    };
    const Case cases[] = {
        {100, 50, 7, 3, 100, 50, 107, 53}, {310, 230, 20, 20, 310, 230, 320, 240},
        {65526, 5, 20, 4, 0, 5, 10, 9},  // x of -10 in the rectangle's signed field
        {0, 0, 0, 10, 0, 0, 0, 0},         {5, 5, 10, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Picture expected = Filled(TABLE);
        for (int y = c.top; y < c.bottom; ++y)
            for (int x = c.left; x < c.right; ++x)
                expected.at(x, y) = 0xFD55;
        FillRec(screen, c.x, c.y, c.w, c.h, 0xFD55);
        Picture actual = ScreenPicture();
        EXPECT_EQ(FirstDifference(expected, actual), "")
            << c.x << ", " << c.y << " " << c.w << "x" << c.h;
    }
}

TEST_F(Primitives, BlitCopiesOnlyWhatLiesInsideBothSurfaces)
{
    // The last field is what must remain after clipping. A destination of (-5, -7) moves the
    // source from (70, 91) to (75, 98) and shrinks 31x44 to 26x37. A source x of -4 moves the
    // destination instead, from 10 to 14, and leaves 76 of 80 columns.
    struct Case {
        Sint16 sx, sy, dx, dy;
        Uint16 w, h;
        Piece copied;
    };
    const Case cases[] = {
        {70, 91, 300, 220, 31, 44, {70, 91, 300, 220, 20, 20}},
        {70, 91, -5, -7, 31, 44, {75, 98, 0, 0, 26, 37}},
        {100, 120, 10, 10, 31, 20, {100, 120, 10, 10, 6, 20}},  // the atlas ends at x 106
        {-4, 100, 10, 10, 80, 5, {0, 100, 14, 10, 76, 5}},
        {70, 91, 10, 10, 0, 44, {0, 0, 0, 0, 0, 0}},
        {70, 91, 10, 10, 31, 0, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Picture expected = Filled(0x001F);
        Lay(expected, image, c.copied);
        PutSurface(image, screen, c.sx, c.sy, c.dx, c.dy, c.w, c.h);
        Picture actual = ScreenPicture();
        EXPECT_EQ(FirstDifference(expected, actual), "")
            << "(" << c.sx << ", " << c.sy << ") to (" << c.dx << ", " << c.dy << ") " << c.w << "x"
            << c.h;
    }
}

// Four pixels: key green, (0, 254, 0), (1, 255, 0) and (0, 255, 1).
const Uint8 NEAR_GREENS_PNG[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x76, 0x5e, 0x98,
    0x9a, 0x00, 0x00, 0x00, 0x14, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x60, 0xf8, 0xcf, 0xc0,
    0xf0, 0x8f, 0x81, 0x11, 0x48, 0xfe, 0x67, 0x04, 0x00, 0x19, 0xf2, 0x03, 0xfe, 0x12, 0xec, 0x8a,
    0xb6, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
const Uint8 NEAR_GREENS_BMP[] = {0x42, 0x4d, 0x42, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36,
                                 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,
                                 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00,
                                 0x00, 0x0c, 0x00, 0x00, 0x00, 0x13, 0x0b, 0x00, 0x00, 0x13, 0x0b,
                                 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                 0xff, 0x00, 0x00, 0xfe, 0x00, 0x00, 0xff, 0x01, 0x01, 0xff, 0x00};

TEST_F(Primitives, OnlyExactKeyGreenIsTransparent)
{
    // The final 1 makes each loader close the memory stream it was given, so only the two surfaces
    // remain to be freed.
    SDL_Surface* decoded[] = {
        IMG_Load_RW(SDL_RWFromConstMem(NEAR_GREENS_PNG, sizeof NEAR_GREENS_PNG), 1),
        SDL_LoadBMP_RW(SDL_RWFromConstMem(NEAR_GREENS_BMP, sizeof NEAR_GREENS_BMP), 1),
    };
    for (SDL_Surface* picture : decoded) {
        ASSERT_NE(picture, nullptr) << SDL_GetError();
        // The key is a raw pixel value in the picture's own format. Green is the middle byte of a
        // 24-bit pixel whether red or blue comes first, so one value serves both decoders.
        SDL_SetColorKey(picture, SDL_SRCCOLORKEY, 0xFF00);
        FillRec(screen, 0, 0, 320, 240, 0x001F);
        PutSurface(picture, screen, 0, 0, 10, 10, 4, 1);
        // The three near greens all pack to the key's own RGB565 value.
        EXPECT_EQ(ScreenPixel(10, 10), 0x001F) << int(picture->format->BitsPerPixel) << " bits";
        // The three neighbours must show: the key has to be matched before the colours are reduced
        // to 16 bits. A blit that converted first would drop all four pixels.
        for (int x = 11; x < 14; ++x)
            EXPECT_EQ(ScreenPixel(x, 10), 0x07E0) << x;
        SDL_FreeSurface(picture);
    }
}

TEST_F(Primitives, TheDigitStripsFourthByteIsNotAlpha)
{
    // Lay reads only red, green and blue, so the expected picture cannot depend on the fourth
    // byte. A blit that took that byte for alpha would differ from it.
    Picture expected = Filled(TABLE);
    Lay(expected, digit, {0, 0, 20, 20, 100, 13});
    PutSurface(digit, screen, 0, 0, 20, 20, 100, 13);
    Picture actual = ScreenPicture();
    EXPECT_EQ(FirstDifference(expected, actual), "");
    // The comparison would also hold if the strip were decoded as nothing but key green. Counting
    // the pixels in row 26, the strip's row 6, that are not table colour shows that glyphs really
    // were painted.
    int inked = 0;
    for (int x = 20; x < 120; ++x)
        inked += ScreenPixel(x, 26) != TABLE;
    EXPECT_GT(inked, 10);
}

class KeyGreen : public GameTest {
protected:
    // A frame with every image on it: a fresh deal, a selected card, a
    // count below ten and the open menu.
    Picture Frame()
    {
        // The menu goes on after the table, which would otherwise paint over it. Nothing here is
        // random after the seeded deal, so two calls give the same picture unless the art itself
        // has changed.
        DrawPan();
        ShowMenu(1);
        return ScreenPicture();
    }
    void SetUp() override
    {
        GameTest::SetUp();
        StartSeeded(7);
        // These values are set after StartSeeded because starting a game sets the card count
        // itself; a 7 written before it would be lost.
        setX = 1;
        mx = 2;
        numOfCard = 7;
        _currMenu = 1;
    }
};

TEST_F(KeyGreen, EveryImageIsKeyedInItsOwnLayout)
{
    // The list in the loop copies the four pointers when it is built, so this call has to come
    // before it for any change to Kivo to be seen.
    PutKivo(0, 0);
    for (SDL_Surface* art : {image, menu, digit, Kivo}) {
        ASSERT_NE(art, nullptr);
        EXPECT_EQ(art->format->Amask, 0u) << int(art->format->BitsPerPixel) << " bits";
        // Masking with both flags and comparing with one checks two things at once: the colour key
        // is on and alpha blending is off.
        EXPECT_EQ(art->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA), Uint32(SDL_SRCCOLORKEY));
        EXPECT_EQ(art->format->colorkey, 0xFF00u);
    }
}

TEST_F(KeyGreen, NoKeyGreenReachesTheScreen)
{
    // The check is on packed values, so it is wider than the key: any colour that packs to 0x07E0
    // fails it, such as (0, 254, 0) in a piece of art.
    Picture frame = Frame();
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_NE(frame.at(x, y), Packed(KEY_GREEN)) << x << ", " << y;
}

// An image as sdl12-compat 1.2.68 decodes the 32-bit digit strip: 32 bits
// with an alpha mask, blending on, every alpha byte 0xFF.
SDL_Surface* WithAnInventedAlpha(SDL_Surface* art)
{
    SDL_Surface* twin = SDL_CreateRGBSurface(SDL_SWSURFACE, art->w, art->h, 32, 0x00FF0000,
                                             0x0000FF00, 0x000000FF, 0xFF000000);
    for (int y = 0; y < art->h; ++y)
        for (int x = 0; x < art->w; ++x) {
            // The colour is read without its fourth byte and written back fully opaque, key green
            // included. The pitch counts bytes, hence the division by 4 to index 32-bit pixels.
            // The caller owns the returned surface.
            const Rgb colour = PixelAt(art, x, y);
            static_cast<Uint32*>(twin->pixels)[y * twin->pitch / 4 + x] =
                SDL_MapRGBA(twin->format, colour.r, colour.g, colour.b, SDL_ALPHA_OPAQUE);
        }
    SDL_SetAlpha(twin, SDL_SRCALPHA, SDL_ALPHA_OPAQUE);
    return twin;
}

TEST_F(KeyGreen, AnAlphaChannelTheDecoderInventsChangesNoBlit)
{
    PutKivo(0, 0);
    // Taken with the art as it was loaded, before the first swap; each of the four swaps below is
    // measured against this one picture.
    const Picture meant = Frame();
    struct Case {
        const char* name;
        SDL_Surface** art;
    };
    for (const Case& c : {Case{"atlas", &image}, Case{"menu sprite", &menu},
                          Case{"digit strip", &digit}, Case{"badge", &Kivo}}) {
        // Only one image is swapped at a time, so a failure names the one at fault. The global
        // pointer is put back before the twin is freed, and AtlasChanged follows each change of
        // pointer, both ways, before anything else is drawn.
        SDL_Surface* const decoded = *c.art;
        SDL_Surface* const twin = KeyedArt(WithAnInventedAlpha(decoded));
        *c.art = twin;
        AtlasChanged();
        Picture painted = Frame();
        *c.art = decoded;
        AtlasChanged();
        SDL_FreeSurface(twin);
        // A copy, because FirstDifference takes its pictures by non-const reference and the
        // reference picture must stay the same for the next case.
        Picture expected = meant;
        EXPECT_EQ(FirstDifference(expected, painted), "") << c.name;
    }
}

struct CardCase {
    const char* name;
    Uint16 x, y;
    Uint8 suit, rank;
    // Order matters where pieces overlap: the blank card face comes first and would hide anything
    // laid before it.
    std::vector<Piece> pieces;  // atlas blits in the order they are laid
};

class CardRenderer : public GameTest { };

TEST_F(CardRenderer, ComposesCardsFromTheAtlas)
{
    // Positions follow from the card's corner. The rank goes to (+1, +2) and its turned twin to
    // (+28, +39): for the king at (43, 28) that is (44, 30) and (71, 67). The rank's source column
    // is 6 * rank, so 72 for rank 12. Suit 4 expects nothing at all, and the card at y 196 is cut
    // at 240 although it would reach 245.
    const CardCase cases[] = {
        {"seven of hearts",
         4,
         4,
         0,
         6,
         {{70, 41, 4, 4, 36, 49},
          {36, 0, 5, 6, 6, 7},
          {36, 8, 32, 43, 6, 7},
          {57, 32, 5, 14, 5, 7},
          {62, 32, 33, 35, 5, 7},
          {0, 32, 11, 9, 7, 8},
          {0, 32, 25, 9, 7, 8},
          {7, 32, 11, 39, 7, 8},
          {7, 32, 25, 39, 7, 8},
          {0, 32, 11, 24, 7, 8},
          {0, 32, 25, 24, 7, 8},
          {0, 32, 18, 16, 7, 8}}},
        {"king of clubs",
         43,
         28,
         3,
         12,
         {{70, 41, 43, 28, 36, 49},
          {72, 16, 44, 30, 6, 7},
          {72, 24, 71, 67, 6, 7},
          {87, 32, 44, 38, 5, 7},
          {92, 32, 72, 59, 5, 7},
          {46, 164, 49, 32, 23, 40}}},
        {"ace of spades",
         82,
         52,
         2,
         0,
         {{70, 41, 82, 52, 36, 49},
          {0, 16, 83, 54, 6, 7},
          {0, 24, 110, 91, 6, 7},
          {77, 32, 83, 62, 5, 7},
          {82, 32, 111, 83, 5, 7},
          {28, 32, 96, 72, 7, 8},
          {79, 0, 90, 62, 19, 28}}},
        {"two of diamonds",
         121,
         100,
         1,
         1,
         {{70, 41, 121, 100, 36, 49},
          {6, 0, 122, 102, 6, 7},
          {6, 8, 149, 139, 6, 7},
          {67, 32, 122, 110, 5, 7},
          {72, 32, 150, 131, 5, 7},
          {14, 32, 135, 105, 7, 8},
          {21, 32, 135, 135, 7, 8}}},
        {"card back", 259, 15, 10, 10, {{70, 41, 259, 15, 36, 49}, {70, 91, 261, 17, 31, 44}}},
        {"empty slot", 259, 89, 4, 7, {}},
        {"card on the bottom edge",
         160,
         196,
         3,
         10,
         {{70, 41, 160, 196, 36, 49},
          {60, 16, 161, 198, 6, 7},
          {60, 24, 188, 235, 6, 7},
          {87, 32, 161, 206, 5, 7},
          {92, 32, 189, 227, 5, 7},
          {0, 164, 166, 200, 23, 40}}},
    };
    for (const CardCase& c : cases) {
        Picture expected = Filled(0x001F);
        for (const Piece& piece : c.pieces)
            Lay(expected, image, piece);
        DrawCard(c.x, c.y, c.suit, c.rank);
        Picture actual = ScreenPicture();
        EXPECT_EQ(FirstDifference(expected, actual), "") << c.name;
    }
}

class NumberDisplay : public GameTest { };

TEST_F(NumberDisplay, PaintsTheLowDigitsRightAligned)
{
    // Count is the number of places, not a minimum width: 7 in two places shows 07, 123 in two
    // shows 23, and 9081726 in four shows 1726. Zero places paint nothing. The last case ends at
    // 227 + 13 = 240, exactly the bottom edge.
    struct Case {
        Uint32 value;
        Uint8 count;
        Sint16 x, y;
        std::vector<std::pair<int, int>> glyphs;  // numeral, screen x
    };
    const Case cases[] = {
        {0, 2, 100, 50, {{0, 100}, {0, 110}}},
        {7, 2, 100, 50, {{0, 100}, {7, 110}}},
        {123, 2, 100, 50, {{2, 100}, {3, 110}}},
        {123, 0, 100, 50, {}},
        {52, 2, 268, 66, {{5, 268}, {2, 278}}},
        {9081726, 4, 5, 227, {{1, 5}, {7, 15}, {2, 25}, {6, 35}}},
    };
    for (const Case& c : cases) {
        Picture expected = Filled(TABLE);
        // Numerals stand 10 pixels apart in the strip, so numeral 7 is copied from x 70.
        for (const auto& [numeral, x] : c.glyphs)
            Lay(expected, digit, {10 * numeral, 0, x, c.y, 10, 13});
        PutDigit(c.value, c.count, c.x, c.y);
        Picture actual = ScreenPicture();
        EXPECT_EQ(FirstDifference(expected, actual), "") << c.value << " in " << int(c.count);
    }
}

TEST_F(NumberDisplay, ABackgroundShowsThroughTheGlyphs)
{
    const Uint16 blue = _565(0, 0, 255);
    SetDigitBack(blue);
    // The second round runs after SetDigitBack(0) and still expects blue: the colour is kept
    // between calls, and a zero leaves it as it was.
    for (int round = 0; round < 2; ++round) {
        Picture expected = Filled(TABLE);
        // The background fills both 10x13 cells, 268 to 287 across and 66 to 78 down. The glyphs
        // are laid over it, so blue replaces the table wherever they are key green.
        for (int y = 66; y < 79; ++y)
            for (int x = 268; x < 288; ++x)
                expected.at(x, y) = blue;
        Lay(expected, digit, {40, 0, 268, 66, 10, 13});
        Lay(expected, digit, {20, 0, 278, 66, 10, 13});
        PutDigit(42, 2, 268, 66);
        Picture actual = ScreenPicture();
        EXPECT_EQ(FirstDifference(expected, actual), "") << "round " << round;
        // Zero does not switch the background off.
        SetDigitBack(0);
    }
}

class TableView : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // Every test of this class starts from the same deal, so fixed screen positions can be
        // checked.
        StartSeeded(7);
    }
};

TEST_F(TableView, AFreshGameShowsCursorStockAndCount)
{
    DrawPan();
    // The cursor's frame, then the face-down stock as card face plus back, then the count of 52 as
    // numerals 5 and 2.
    ExpectShown(image, {{69, 135, 120, 3, 37, 50}});
    ExpectShown(image, {{70, 41, 259, 15, 36, 49}, {70, 91, 261, 17, 31, 44}});
    ExpectShown(digit, {{50, 0, 268, 66, 10, 13}, {20, 0, 278, 66, 10, 13}});
    // With nothing discarded yet, the whole panel must be its plain colour, including the place at
    // (259, 89) where a card would lie.
    for (int y = 83; y < 143; ++y)
        for (int x = 253; x < 301; ++x)
            ASSERT_EQ(ScreenPixel(x, y), 0x02C4) << x << ", " << y;
}

TEST_F(TableView, AnEmptyStockLeavesTheTableShowing)
{
    // The stock shows only when both values allow it, so each case withdraws one of them: the flag
    // is set with no cards left, or cards are left with the flag clear.
    struct Case {
        Sint8 back;
        Uint8 left;
    };
    for (const Case& c : {Case{1, 0}, Case{0, 5}}) {
        isBack = c.back;
        numOfDeck = c.left;
        DrawPan();
        // The 36x49 pixels that the stock's card covers in a fresh game.
        for (int y = 15; y < 64; ++y)
            for (int x = 259; x < 295; ++x)
                ASSERT_EQ(ScreenPixel(x, y), TABLE) << x << ", " << y;
    }
}

TEST_F(TableView, NoCursorOffTheRow)
{
    // Only a cursor frame paints the row above the cards and the columns
    // left of them.
    for (Sint16 place : {Sint16(-1), Sint16(4), Sint16(100)}) {
        // The fresh row has places 0 to 3, so -1 and 4 are the nearest values outside it on either
        // side, and 100 is far beyond.
        mx = place;
        DrawPan();
        for (int x = 0; x < 240; ++x)
            ASSERT_EQ(ScreenPixel(x, 3), TABLE) << "mx " << place << ", x " << x;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 4; ++x)
                ASSERT_EQ(ScreenPixel(x, y), TABLE) << "mx " << place << ", " << x << ", " << y;
    }
}

TEST_F(TableView, TheAtlasIsOpaqueAfterASelectedCard)
{
    setX = 1;
    DrawPan();
    // This alpha belongs to the surface, not to one blit. If drawing the selected card left it
    // lowered, every later copy from the atlas would blend with what lies beneath.
    EXPECT_EQ(image->format->alpha, 255);
    // A plain blue ground makes a leftover blend visible: the card's pixels would come out mixed
    // with blue and fail the comparison below.
    FillRec(screen, 0, 0, 320, 240, 0x001F);
    DrawCard(100, 100, CARD_BACK.suit, CARD_BACK.rank);
    ExpectShown(image, {{70, 41, 100, 100, 36, 49}, {70, 91, 102, 102, 31, 44}});
}

TEST_F(TableView, WithoutTheAtlasOnlyTheTableIsPainted)
{
    // The pointer is kept so that it can be put back once the frame is drawn; later use of the
    // atlas depends on it. A card is selected so that this drawing path runs without the atlas
    // too.
    SDL_Surface* atlas = image;
    image = nullptr;
    setX = 2;
    DrawPan();
    image = atlas;
    EXPECT_EQ(ScreenPixel(20, 20), TABLE);
    EXPECT_EQ(ScreenPixel(260, 100), 0x02C4);
    // The numerals come from the digit strip, so the count is painted even when the atlas is
    // absent.
    ExpectShown(digit, {{50, 0, 268, 66, 10, 13}});
}

TEST_F(TableView, MemoryStaysFlatOverManyFrames)
{
    auto residentPages = [] {
        long size = 0, resident = 0;
        // On Linux the second number in this file is the count of resident pages; the first, the
        // total size, is read only to get past it.
        std::ifstream("/proc/self/statm") >> size >> resident;
        return resident;
    };
    setX = 2;
    // One frame is drawn before measuring, so that memory taken once on first use is not counted
    // as growth.
    DrawPan();
    SDL_Surface* const badge = Kivo;
    ASSERT_NE(badge, nullptr);
    const long before = residentPages();
    for (int frame = 0; frame < 3000; ++frame) {
        DrawPan();
        PutKivo(0, 0);
    }
    // The same pointer after 3000 frames shows that the badge was not replaced by a newly loaded
    // surface on the way.
    EXPECT_EQ(Kivo, badge);
    // 256 KiB over 3000 frames is about 87 bytes a frame, so even a small leak per frame goes over
    // the limit, while a little noise from the allocator does not.
    EXPECT_LT((residentPages() - before) * sysconf(_SC_PAGESIZE), 256 * 1024);
}

// Frames written by accordion-snapshot and looked at, enlarged, by eye, each
// with its options in tests/golden/frames.txt; `make goldens` writes them all.
class Golden : public ::testing::Test { };

std::string FileBytes(const std::string& path)
{
    // A file that cannot be opened gives an empty string and no error, so a caller that needs the
    // file has to check for that itself.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST_F(Golden, SnapshotsMatchTheCommittedFrames)
{
    const std::vector<ListedPicture> frames = PicturesListed(SOURCE_DIR "/tests/golden/frames.txt");
    // A list that came back empty or cut short would leave the loop below with little to compare
    // and still pass; this lower limit stops that.
    ASSERT_GE(frames.size(), 12u) << "tests/golden/frames.txt";
    // Comparing the two sets catches both mistakes: a listed frame with no picture, and a picture
    // that nobody listed and that would never be compared.
    std::set<std::string> listed, committed;
    for (const ListedPicture& frame : frames)
        listed.insert(frame.file);
    for (const auto& file : std::filesystem::directory_iterator(SOURCE_DIR "/tests/golden"))
        if (file.path().extension() == ".png")
            committed.insert(file.path().filename().string());
    EXPECT_EQ(committed, listed) << "every golden frame, and only they, in tests/golden/frames.txt";

    const std::string dir = TempDir();
    ASSERT_FALSE(dir.empty());
    const std::string command = SOURCE_DIR "/scripts/screenshots.sh --list " SOURCE_DIR
                                           "/tests/golden/frames.txt " +
                                dir + " " + ProgramCommand(SNAPSHOT_PROGRAM) + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const ListedPicture& c : frames) {
        SCOPED_TRACE(c.file + ": " + c.options);
        const SDL_Rect blended = SelectedPlace(c.options);
        const std::string shot = dir + "/" + c.file;
        const std::string path = std::string(SOURCE_DIR) + "/tests/golden/" + c.file;
        SDL_Surface* golden = IMG_Load(path.c_str());
        SDL_Surface* painted = IMG_Load(shot.c_str());
        ASSERT_NE(golden, nullptr) << c.file << ": " << IMG_GetError();
        ASSERT_NE(painted, nullptr) << shot << ": " << IMG_GetError();
        ASSERT_EQ(painted->w, 320);
        ASSERT_EQ(painted->h, 240);
        ASSERT_EQ(golden->w, 320);
        ASSERT_EQ(golden->h, 240);
        int differing = 0;
        bool exact = true;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                // Both pictures are reduced to the screen's 16 bits first, so differences in bits
                // the screen cannot hold do not count.
                const Uint16 want = Packed(PixelAt(golden, x, y));
                const Uint16 got = Packed(PixelAt(painted, x, y));
                // Only the selected card's place may differ by a few steps, since that is where
                // blending happens; everywhere else the match must be exact.
                const int steps = Inside(blended, x, y) ? BLEND_STEPS : 0;
                // Kept apart from the tolerance: a blended pixel that is close but not equal
                // passes the pixel check, yet it clears this flag, and the file bytes are then not
                // compared.
                exact = exact && want == got;
                // The counter goes up only for pixels that are not close. The first three are
                // reported one by one, and the total is checked after the loop.
                if (!Close(want, got, steps) && differing++ < 3)
                    ADD_FAILURE() << c.file << " (" << x << ", " << y << "): 0x" << std::hex << want
                                  << " expected, 0x" << got << " painted";
            }
        EXPECT_EQ(differing, 0) << c.file << " (" << c.options << ")";
        // The same pixels make the same file: one written otherwise (by hand,
        // uncompressed) is not what `make goldens` would leave.
        EXPECT_TRUE(!exact || FileBytes(path) == FileBytes(shot))
            << "tests/golden/" << c.file << " is not what `make goldens` writes";
        SDL_FreeSurface(golden);
        SDL_FreeSurface(painted);
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

// The emulated console's frames of R are compared with these. Seed 1718's
// way starts with a move of the fourth card onto the first: once the search
// has answered, R leads there from the first card as three Rights go there,
// where R's plain hint, all a replay without the search has, goes elsewhere.
TEST_F(Golden, SnapshotsWithTheSearchLeadTheWay)
{
    const std::string dir = TempDir();
    ASSERT_FALSE(dir.empty());
    const std::string program = ProgramCommand(SNAPSHOT_PROGRAM) + " --seed 1718 ";
    const auto shot = [&](const std::string& name, const std::string& options) {
        const std::string path = dir + "/" + name + ".png";
        const std::string command = program + path + options;
        // An EXPECT, because a fatal assertion returns without a value and so cannot stand in a
        // lambda that returns a string.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return FileBytes(path);
    };
    const std::string byHand = shot("by-hand", " --play 'Left*3 Right*3'");
    // Without this, two runs that both left no file would compare as equal empty strings.
    ASSERT_FALSE(byHand.empty());
    EXPECT_EQ(shot("led", " --play 'Left*3 R' --search"), byHand);
    // The counterpart to the check above: the same presses without the search must end elsewhere,
    // or the match would say nothing about the search.
    EXPECT_NE(shot("hinted", " --play 'Left*3 R'"), byHand);
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST_F(Golden, ScaledSnapshotsKeepSharpPixels)
{
    const std::string dir = TempDir();
    ASSERT_FALSE(dir.empty());
    const std::string plain = dir + "/plain.png", scaled = dir + "/scaled.png";
    const std::string program = ProgramCommand(SNAPSHOT_PROGRAM);
    // Both runs share this state, so the scale is the only thing that differs between the two
    // pictures.
    const std::string state = " --seed 3 --select 1 --menu 2";
    ASSERT_EQ(std::system((program + " " + plain + state).c_str()), 0);
    ASSERT_EQ(std::system((program + " " + scaled + state + " --scale 3").c_str()), 0);
    SDL_Surface* one = IMG_Load(plain.c_str());
    SDL_Surface* three = IMG_Load(scaled.c_str());
    ASSERT_NE(one, nullptr);
    ASSERT_NE(three, nullptr);
    ASSERT_EQ(three->w, 960);
    ASSERT_EQ(three->h, 720);
    // Steps of 7 and 5 share no factor with the scale of 3, so the samples fall on every position
    // inside the 3x3 blocks (rows 0, 7, 14 are offsets 0, 1, 2). Smoothing at a block's edge would
    // show up without reading all 691200 pixels.
    for (int y = 0; y < 720; y += 7)
        for (int x = 0; x < 960; x += 5)
            ASSERT_EQ(PixelAt(three, x, y), PixelAt(one, x / 3, y / 3)) << x << ", " << y;
    SDL_FreeSurface(one);
    SDL_FreeSurface(three);
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
