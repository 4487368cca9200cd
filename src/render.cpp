#include "render.h"

#include <cstring>
#include <new>
#include <vector>

#include "assets.h"
#include "game_rules.h"
#include "menu.h"
#include "shared.h"

SDL_Surface* digit;
Uint8 _dig_width;
Uint8 _dig_height;
Uint32 _dig_back;
SDL_Surface* Kivo;

namespace {

constexpr Uint8 SELECTED_ALPHA = 110;

// The atlas in the screen's own pixel format, for every blit that is not
// blended: a 16-bit keyed copy costs a fraction of converting each 24-bit
// pixel on the fly. Its colour key is a value that no converted pixel takes,
// so it lets through exactly what the atlas's key green does.
SDL_Surface* screenAtlas;

SDL_Surface* ConvertAtlas()
{
    SDL_Surface* copy =
        SDL_CreateRGBSurface(SDL_SWSURFACE, image->w, image->h, 16, screen->format->Rmask,
                             screen->format->Gmask, screen->format->Bmask, 0);
    if (!copy)
        OutOfMemory("the card atlas");
    std::vector<bool> used(0x10000);
    std::vector<Uint16> converted(static_cast<size_t>(image->w * image->h));
    std::vector<bool> transparent(converted.size());
    SDL_LockSurface(image);
    const Uint8 bytes = image->format->BytesPerPixel;
    for (int y = 0; y < image->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(image->pixels) + y * image->pitch;
        for (int x = 0; x < image->w; ++x) {
            Uint32 value = 0;
            for (int i = 0; i < bytes; ++i)
                value |= Uint32(row[x * bytes + i]) << (8 * i);
            const size_t at = static_cast<size_t>(y * image->w + x);
            transparent[at] = value == KEY_GREEN;
            Uint8 r, g, b;
            SDL_GetRGB(value, image->format, &r, &g, &b);
            converted[at] = static_cast<Uint16>(SDL_MapRGB(copy->format, r, g, b));
            if (!transparent[at])
                used[converted[at]] = true;
        }
    }
    SDL_UnlockSurface(image);
    Uint16 key = 0;
    while (used[key])
        ++key;
    SDL_LockSurface(copy);
    for (int y = 0; y < copy->h; ++y) {
        Uint16* row =
            reinterpret_cast<Uint16*>(static_cast<Uint8*>(copy->pixels) + y * copy->pitch);
        for (int x = 0; x < copy->w; ++x) {
            const size_t at = static_cast<size_t>(y * copy->w + x);
            row[x] = transparent[at] ? key : converted[at];
        }
    }
    SDL_UnlockSurface(copy);
    SDL_SetColorKey(copy, SDL_SRCCOLORKEY, key);
    return copy;
}

// The atlas itself while its per-surface alpha blends; otherwise its copy.
SDL_Surface* CardSource()
{
    if (!image)
        return nullptr;
    const bool blended = (image->flags & SDL_SRCALPHA) && image->format->alpha != SDL_ALPHA_OPAQUE;
    return blended || !screenAtlas ? image : screenAtlas;
}

void Blit(const Region& from, int dx, int dy)
{
    PutSurface(CardSource(), screen, from.x, from.y, ScreenPosition(dx), ScreenPosition(dy), from.w,
               from.h);
}

void SetAtlasAlpha(Uint8 alpha)
{
    if (image)
        SDL_SetAlpha(image, SDL_SRCALPHA, alpha);
}

// The frame last pushed, row after row without the pitch's padding, and
// whether the display may no longer show it.
std::vector<Uint8> pushedScreen;
bool displaySpoilt = true;
Uint32 screensPushed;

// Compares the screen with the frame last pushed and keeps it as that frame
// when it differs.
bool ScreenChanged()
{
    const size_t rowBytes = static_cast<size_t>(screen->w) * screen->format->BytesPerPixel;
    const size_t frameBytes = rowBytes * static_cast<size_t>(screen->h);
    bool changed = displaySpoilt || pushedScreen.size() != frameBytes;
    pushedScreen.resize(frameBytes);
    SDL_LockSurface(screen);
    for (int y = 0; y < screen->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(screen->pixels) + y * screen->pitch;
        Uint8* pushed = pushedScreen.data() + static_cast<size_t>(y) * rowBytes;
        if (changed || std::memcmp(row, pushed, rowBytes) != 0) {
            changed = true;
            std::memcpy(pushed, row, rowBytes);
        }
    }
    SDL_UnlockSurface(screen);
    return changed;
}

}  // namespace

void DisplaySpoilt()
{
    displaySpoilt = true;
}

Uint32 ScreensPushed()
{
    return screensPushed;
}

void AtlasChanged()
{
    SDL_FreeSurface(screenAtlas);
    screenAtlas = nullptr;
    try {
        if (image && screen)
            screenAtlas = ConvertAtlas();
    } catch (const std::bad_alloc&) {
        OutOfMemory("the card atlas");
    }
}

void DrawCard(Uint16 x, Uint16 y, Uint8 suit, Uint8 rank)
{
    if (suit == EMPTY_SUIT)
        return;
    Blit(ATLAS_FACE, x, y);
    if (suit == CARD_BACK.suit && rank == CARD_BACK.rank) {
        Blit(ATLAS_BACK, x + 2, y + 2);
        return;
    }
    Blit(GlyphRegion(suit, rank, false), x + 1, y + 2);
    Blit(GlyphRegion(suit, rank, true), x + 28, y + 39);
    Blit(MarkRegion(suit, false), x + 1, y + 10);
    Blit(MarkRegion(suit, true), x + 29, y + 31);
    if (rank + 1 > 10)
        Blit(CourtRegion(suit, rank), x + 6, y + 4);
    if (rank + 1 <= 10) {
        for (Uint16 i = 0; i < rank + 1; ++i) {
            const Uint8* place = posKindXY[posKind[rank][i]];
            Blit(PipRegion(suit, place[1] > PIP_MIDDLE_ROW), x + place[0], y + place[1]);
        }
    }
    if (rank == 0 && suit == 2)
        Blit(ATLAS_EMBLEM, x + CARD_EMBLEM_X, y + CARD_EMBLEM_Y);
}

void DrawCursor()
{
    // The frame lies one pixel outside its card all round.
    Blit(ATLAS_CURSOR, RowCardX(mx) - 1, RowCardY(mx) - 1);
}

void DrawPan()
{
    FillRec(screen, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, TableColour());
    FillRec(screen, 253, 83, 48, 60, _565(0, 88, 37));
    for (int i = 0; i < numOfBadak && i < ROW_SIZE; ++i) {
        const Uint16 x = static_cast<Uint16>(RowCardX(i));
        const Uint16 y = static_cast<Uint16>(RowCardY(i));
        const Card card = pan[i];
        DrawCard(x, y, card.suit, card.rank);
        if (i == setX) {
            // Pink under the face, then the card again at 110/255 over it.
            FillRec(screen, static_cast<Uint16>(x + FACE_INTERIOR.x),
                    static_cast<Uint16>(y + FACE_INTERIOR.y), FACE_INTERIOR.w, FACE_INTERIOR.h,
                    _565(255, 170, 170));
            SetAtlasAlpha(SELECTED_ALPHA);
            DrawCard(x, y, card.suit, card.rank);
            SetAtlasAlpha(SDL_ALPHA_OPAQUE);
        }
        if (i == mx)
            DrawCursor();
    }
    if (isBack && numOfDeck)
        DrawCard(259, 15, CARD_BACK.suit, CARD_BACK.rank);
    DrawCard(259, 89, dumy.suit, dumy.rank);
    PutKivo(268, 1);
    PutDigit(numOfCard, 2, 268, 66);
}

Uint16 TableColour()
{
    return _565(TABLE_RGB.r, TABLE_RGB.g, TABLE_RGB.b);
}

void PaintFrame()
{
    DrawPan();
    ShowMenu(isMenu ? 1 : 0);
}

void PushFrame()
{
    // Only the display's own surface ever reaches the display.
    if (!screen || screen != SDL_GetVideoSurface())
        return;
    try {
        if (!ScreenChanged())
            return;
    } catch (const std::bad_alloc&) {
        OutOfMemory("the frame last shown");
    }
    displaySpoilt = false;
    ++screensPushed;
    SDL_UpdateRect(screen, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
}

void SetDigit(Uint8 width, Uint8 height)
{
    _dig_width = width;
    _dig_height = height;
    SDL_FreeSurface(digit);
    digit = KeyedArt(SDL_LoadBMP_RW(SDL_RWFromConstMem(iDigit, static_cast<int>(iDigit_size)), 1));
    _dig_back = 0;
}

// Part of the number display as designed; the game itself never calls it.
void SetDigitBack(Uint32 colour)
{
    if (colour)
        _dig_back = colour;
    else if (digit)
        SDL_SetColorKey(digit, SDL_SRCCOLORKEY, KEY_GREEN);
}

void PutDigit(Uint32 value, Uint8 count, Sint16 x, Sint16 y)
{
    for (Uint8 i = 0; i < count; ++i) {
        const Sint16 dx = ScreenPosition(x + (count - 1 - i) * _dig_width);
        if (_dig_back) {
            SDL_Rect place = {dx, y, _dig_width, _dig_height};
            SDL_FillRect(screen, &place, _dig_back);
        }
        PutSurface(digit, screen, static_cast<Sint16>((value % 10) * _dig_width), 0, dx, y,
                   _dig_width, _dig_height);
        value /= 10;
    }
}

void PutKivo(Sint16 x, Sint16 y)
{
    // Decoded at the first frame.
    if (!Kivo) {
        Kivo = KeyedArt(SDL_LoadBMP_RW(SDL_RWFromConstMem(iKivo, static_cast<int>(iKivo_size)), 1));
        if (!Kivo)
            EndWith("Unable to decode the maker's badge: %s\n", SDL_GetError());
    }
    PutSurface(Kivo, screen, 0, 0, x, y, BADGE_WIDTH, BADGE_HEIGHT);
}
