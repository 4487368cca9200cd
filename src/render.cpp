#include "render.h"

#include <algorithm>
#include <new>
#include <vector>

#include "assets.h"
#include "game_hint.h"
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

void SetAtlasAlpha(Uint8 alpha)
{
    if (image)
        SDL_SetAlpha(image, SDL_SRCALPHA, alpha);
}

// The decoded atlas's own colours (ArtColours): the selected card's second
// pass blends from these with the game's own loop. SDL's blit of a keyed
// 24-bit picture at alpha 110 onto 16 bits takes its general path, pixel by
// pixel, at several times the instructions.
std::vector<Uint32> atlasColours;
const SDL_Surface* coloursOf;

// A card of the row with another on the line below shows only its top
// CARD_STEP_Y rows and, through the lower card's see-through corners, the
// face's top faceOpenRows rows below them; the rest is painted over
// anyway, so it is not painted at all.
constexpr int FACE_OVERLAP = ATLAS_FACE.h - CARD_STEP_Y;
int faceOpenRows = FACE_OVERLAP;

void TakeAtlasColours()
{
    atlasColours.clear();
    coloursOf = image;
    faceOpenRows = FACE_OVERLAP;
    if (!image || image->w < ATLAS_FACE.x + ATLAS_FACE.w || image->h < ATLAS_FACE.y + FACE_OVERLAP)
        return;
    ArtColours(image, atlasColours);
    faceOpenRows = 0;
    for (int y = 0; y < FACE_OVERLAP; ++y)
        for (int x = 0; x < ATLAS_FACE.w; ++x)
            if (atlasColours[static_cast<size_t>((ATLAS_FACE.y + y) * image->w + ATLAS_FACE.x +
                                                 x)] &
                SEE_THROUGH)
                faceOpenRows = y + 1;
}

// Every opaque piece comes from the atlas's copy in the screen's format.
void Blit(const Region& from, int dx, int dy)
{
    const bool known = coloursOf == image && !atlasColours.empty();
    PutSurface(ArtFor(image, screen, known ? &atlasColours : nullptr), screen, from.x, from.y,
               ScreenPosition(dx), ScreenPosition(dy), from.w, from.h);
}

// How the screen packs a pixel; the game's own screen is RGB565, for which
// the blend below is compiled with its shifts as constants.
struct Packing {
    Uint32 rMask, gMask, bMask;
    int rShift, gShift, bShift, rLoss, gLoss, bLoss;
};
constexpr Packing RGB565 = {0xF800, 0x07E0, 0x001F, 11, 5, 0, 3, 2, 3};

template <bool IS_RGB565>
void BlendRows(const Packing& screenPacking, const Region& from, int dx, int dy, int left,
               int right, int top, int bottom)
{
    const Packing p = IS_RGB565 ? RGB565 : screenPacking;
    const int atlasWidth = image->w;
    for (int y = top; y < bottom; ++y) {
        Uint16* row =
            reinterpret_cast<Uint16*>(static_cast<Uint8*>(screen->pixels) + y * screen->pitch);
        const Uint32* colours =
            atlasColours.data() + (from.y + y - dy) * atlasWidth + (from.x - dx);
        for (int x = left; x < right; ++x) {
            const Uint32 s = colours[x];
            if (s & SEE_THROUGH)
                continue;
            const Uint32 d = row[x];
            int r = int((d & p.rMask) >> p.rShift << p.rLoss);
            int g = int((d & p.gMask) >> p.gShift << p.gLoss);
            int b = int((d & p.bMask) >> p.bShift << p.bLoss);
            r += ((int(s >> 16) - r) * SELECTED_ALPHA + 255) >> 8;
            g += ((int(s >> 8 & 0xFF) - g) * SELECTED_ALPHA + 255) >> 8;
            b += ((int(s & 0xFF) - b) * SELECTED_ALPHA + 255) >> 8;
            row[x] = static_cast<Uint16>(Uint32(r) >> p.rLoss << p.rShift |
                                         Uint32(g) >> p.gLoss << p.gShift |
                                         Uint32(b) >> p.bLoss << p.bShift);
        }
    }
}

// A piece of the atlas laid over the screen at SELECTED_ALPHA, within the
// screen's clip: the arithmetic of classic SDL's own blend (each channel
// d + ((s - d) * alpha + 255) / 256, rounded down, the screen's channels
// widened by a shift alone), so that its frames are what SDL would paint.
void BlendBlit(const Region& from, int dx, int dy)
{
    const SDL_PixelFormat* f = screen->format;
    const Packing packing = {f->Rmask,  f->Gmask, f->Bmask, f->Rshift, f->Gshift,
                             f->Bshift, f->Rloss, f->Gloss, f->Bloss};
    const SDL_Rect& clip = screen->clip_rect;
    const int left = std::max(dx, int(clip.x)), right = std::min(dx + from.w, clip.x + clip.w);
    const int top = std::max(dy, int(clip.y)), bottom = std::min(dy + from.h, clip.y + clip.h);
    if (left >= right || top >= bottom)
        return;
    const bool rgb565 = packing.rMask == RGB565.rMask && packing.gMask == RGB565.gMask &&
                        packing.bMask == RGB565.bMask;
    SDL_LockSurface(screen);
    if (rgb565)
        BlendRows<true>(packing, from, dx, dy, left, right, top, bottom);
    else
        BlendRows<false>(packing, from, dx, dy, left, right, top, bottom);
    SDL_UnlockSurface(screen);
}

// The pieces of a card at (x, y), each laid by blit.
void ComposeCard(void (*blit)(const Region&, int, int), Uint16 x, Uint16 y, Uint8 suit, Uint8 rank)
{
    if (suit == EMPTY_SUIT)
        return;
    blit(ATLAS_FACE, x, y);
    if (suit == CARD_BACK.suit && rank == CARD_BACK.rank) {
        blit(ATLAS_BACK, x + 2, y + 2);
        return;
    }
    blit(GlyphRegion(suit, rank, false), x + 1, y + 2);
    blit(GlyphRegion(suit, rank, true), x + 28, y + 39);
    blit(MarkRegion(suit, false), x + 1, y + 10);
    blit(MarkRegion(suit, true), x + 29, y + 31);
    if (rank + 1 > 10)
        blit(CourtRegion(suit, rank), x + 6, y + 4);
    if (rank + 1 <= 10) {
        for (Uint16 i = 0; i < rank + 1; ++i) {
            const Uint8* place = posKindXY[posKind[rank][i]];
            blit(PipRegion(suit, place[1] > PIP_MIDDLE_ROW), x + place[0], y + place[1]);
        }
    }
    if (rank == 0 && suit == 2)
        blit(ATLAS_EMBLEM, x + CARD_EMBLEM_X, y + CARD_EMBLEM_Y);
}

// The second pass of a selected card, at alpha 110 over its pink.
void DrawSelectedCard(Uint16 x, Uint16 y, Uint8 suit, Uint8 rank)
{
    if (!image)
        return;
    const bool blended = (image->flags & SDL_SRCALPHA) && image->format->alpha != SDL_ALPHA_OPAQUE;
    const bool ownBlend = screen->format->BytesPerPixel == 2 && !atlasColours.empty() && !blended;
    if (ownBlend) {
        ComposeCard(BlendBlit, x, y, suit, rank);
        return;
    }
    SetAtlasAlpha(SELECTED_ALPHA);
    DrawCard(x, y, suit, rank);
    SetAtlasAlpha(SDL_ALPHA_OPAQUE);
}

// What the screen holds, as far as the painters know it: the table with
// the menu over it (its look below), Option's page, or something else.
Shown shown = Shown::UNKNOWN;
const SDL_Surface* shownOn;

// The look of one place of the row: what is drawn there decides it whole.
struct CellLook {
    Card card;
    bool present, selected, cursor;
};

bool operator!=(const CellLook& a, const CellLook& b)
{
    return a.present != b.present || a.selected != b.selected || a.cursor != b.cursor ||
           a.card.suit != b.card.suit || a.card.rank != b.card.rank;
}

// Everything of the game state the table and the menu are painted from.
struct TableLook {
    CellLook row[ROW_SIZE];
    bool stock, stockFramed;
    Card discard;
    Uint8 count;
    int menuBand;  // the highlighted item, or -1 while the menu is closed
};

TableLook shownTable;

TableLook TableNow()
{
    TableLook look{};
    for (int i = 0; i < numOfBadak && i < ROW_SIZE; ++i)
        look.row[i] = {pan[i], true, i == setX, i == mx};
    look.stock = isBack && numOfDeck;
    look.stockFramed = look.stock && dealShown;
    look.discard = dumy;
    look.count = numOfCard;
    look.menuBand = isMenu ? _currMenu : -1;
    return look;
}

// The places of the screen each part of the table covers.
constexpr SDL_Rect STOCK_AREA = {253, 83, 48, 60};
constexpr SDL_Rect STOCK_CARD = {259, 15, ATLAS_FACE.w, ATLAS_FACE.h};
// R's lead to a deal frames the stock as the cursor frames a card.
constexpr SDL_Rect STOCK_FRAME = {STOCK_CARD.x - 1, STOCK_CARD.y - 1, ATLAS_CURSOR.w,
                                  ATLAS_CURSOR.h};
constexpr SDL_Rect DISCARD_CARD = {259, 89, ATLAS_FACE.w, ATLAS_FACE.h};
constexpr SDL_Rect BADGE = {268, 1, BADGE_WIDTH, BADGE_HEIGHT};
constexpr SDL_Rect COUNT = {268, 66, 2 * DIGIT_WIDTH, DIGIT_HEIGHT};
constexpr SDL_Rect WHOLE_SCREEN = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};

// A card of the row with the cursor's frame, one pixel outside it all round.
SDL_Rect CellArea(int i)
{
    return {static_cast<Sint16>(RowCardX(i) - 1), static_cast<Sint16>(RowCardY(i) - 1),
            ATLAS_CURSOR.w, ATLAS_CURSOR.h};
}

SDL_Rect MenuBandArea(int band)
{
    return {ScreenPosition(_menu.x + _item.x), ScreenPosition(_menu.y + _item.y + band * _item.h),
            _item.w, _item.h};
}

bool Meets(const SDL_Rect& a, const SDL_Rect& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

SDL_Rect Within(const SDL_Rect& a, const SDL_Rect& b)
{
    const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.w, b.x + b.w), bottom = std::min(a.y + a.h, b.y + b.h);
    if (right <= left || bottom <= top)
        return {0, 0, 0, 0};
    return {static_cast<Sint16>(left), static_cast<Sint16>(top), static_cast<Uint16>(right - left),
            static_cast<Uint16>(bottom - top)};
}

// The places changed since the last push. Past a few dozen the whole
// screen goes, which costs less than keeping count.
constexpr size_t MOST_CHANGES = 24;
std::vector<SDL_Rect> changes;
bool allChanged;
std::vector<SDL_Rect> lastPushed;
std::vector<SDL_Rect> pushedSinceTaken;
bool displaySpoilt = true;
Uint32 screensPushed;

void Changed(const SDL_Rect& area)
{
    const SDL_Rect on = Within(area, WHOLE_SCREEN);
    if (allChanged || on.w == 0)
        return;
    // A card's place and the one above or below it in its column overlap:
    // one rectangle covers both exactly.
    for (SDL_Rect& change : changes) {
        if (change.x == on.x && change.w == on.w && on.y <= change.y + change.h &&
            change.y <= on.y + on.h) {
            const int bottom = std::max(change.y + change.h, on.y + on.h);
            change.y = std::min(change.y, on.y);
            change.h = static_cast<Uint16>(bottom - change.y);
            return;
        }
    }
    changes.push_back(on);
    if (changes.size() > MOST_CHANGES)
        allChanged = true;
}

// The table, and not the menu, within area: exactly what painting it whole
// leaves there, for everything outside area is clipped away and nothing that
// does not meet area is drawn at all.
void DrawTableIn(const SDL_Rect& area)
{
    FillRec(screen, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, TableColour());
    if (Meets(area, STOCK_AREA))
        FillRec(screen, STOCK_AREA.x, STOCK_AREA.y, STOCK_AREA.w, STOCK_AREA.h, _565(0, 88, 37));
    for (int i = 0; i < numOfBadak && i < ROW_SIZE; ++i) {
        if (!Meets(area, CellArea(i)))
            continue;
        const Uint16 x = static_cast<Uint16>(RowCardX(i));
        const Uint16 y = static_cast<Uint16>(RowCardY(i));
        const Card card = pan[i];
        const int below = i + CARDS_PER_LINE;
        const bool covered =
            below < numOfBadak && below < ROW_SIZE && pan[below].suit != EMPTY_SUIT;
        const SDL_Rect outer = screen->clip_rect;
        if (covered) {
            SDL_Rect seen =
                Within(outer, {static_cast<Sint16>(x), static_cast<Sint16>(y), ATLAS_FACE.w,
                               static_cast<Uint16>(CARD_STEP_Y + faceOpenRows)});
            SDL_SetClipRect(screen, &seen);
        }
        DrawCard(x, y, card.suit, card.rank);
        if (i == setX) {
            // Pink under the face, then the card again at 110/255 over it.
            FillRec(screen, static_cast<Uint16>(x + FACE_INTERIOR.x),
                    static_cast<Uint16>(y + FACE_INTERIOR.y), FACE_INTERIOR.w, FACE_INTERIOR.h,
                    _565(255, 170, 170));
            DrawSelectedCard(x, y, card.suit, card.rank);
        }
        if (covered)
            SDL_SetClipRect(screen, &outer);
        if (i == mx)
            DrawCursor();
    }
    if (isBack && numOfDeck && Meets(area, STOCK_FRAME)) {
        DrawCard(STOCK_CARD.x, STOCK_CARD.y, CARD_BACK.suit, CARD_BACK.rank);
        if (dealShown)
            Blit(ATLAS_CURSOR, STOCK_FRAME.x, STOCK_FRAME.y);
    }
    if (Meets(area, DISCARD_CARD))
        DrawCard(DISCARD_CARD.x, DISCARD_CARD.y, dumy.suit, dumy.rank);
    if (Meets(area, BADGE))
        PutKivo(BADGE.x, BADGE.y);
    if (Meets(area, COUNT))
        PutDigit(numOfCard, 2, COUNT.x, COUNT.y);
}

// The table with the menu over it, in its look of now, within area.
void DrawFrameIn(const SDL_Rect& area)
{
    DrawTableIn(area);
    if (Meets(area, _menu))
        ShowMenu(isMenu ? 1 : 0);
}

}  // namespace

void DisplaySpoilt()
{
    // The next frame is painted whole from the state, and pushed whole.
    displaySpoilt = true;
    shown = Shown::UNKNOWN;
}

Uint32 ScreensPushed()
{
    return screensPushed;
}

void AtlasChanged()
{
    try {
        ForgetArtCopies();
        TakeAtlasColours();
    } catch (const std::bad_alloc&) {
        OutOfMemory("the card atlas");
    }
}

void DrawCard(Uint16 x, Uint16 y, Uint8 suit, Uint8 rank)
{
    ComposeCard(Blit, x, y, suit, rank);
}

void DrawCursor()
{
    // The frame lies one pixel outside its card all round.
    Blit(ATLAS_CURSOR, RowCardX(mx) - 1, RowCardY(mx) - 1);
}

void DrawPan()
{
    DrawTableIn(WHOLE_SCREEN);
}

Uint16 TableColour()
{
    return _565(TABLE_RGB.r, TABLE_RGB.g, TABLE_RGB.b);
}

void PaintFrame()
{
    DrawFrameIn(WHOLE_SCREEN);
    shown = Shown::TABLE;
    shownOn = screen;
    shownTable = TableNow();
    allChanged = true;
}

void UpdateTable()
{
    if (!screen)
        return;
    if (shown != Shown::TABLE || shownOn != screen) {
        PaintFrame();
        return;
    }
    const TableLook now = TableNow();
    for (int i = 0; i < ROW_SIZE; ++i)
        if (now.row[i] != shownTable.row[i])
            RepaintArea(CellArea(i), DrawFrameIn);
    if (now.stock != shownTable.stock || now.stockFramed != shownTable.stockFramed)
        RepaintArea(STOCK_FRAME, DrawFrameIn);
    if (now.discard.suit != shownTable.discard.suit || now.discard.rank != shownTable.discard.rank)
        RepaintArea(DISCARD_CARD, DrawFrameIn);
    if (now.count != shownTable.count)
        RepaintArea(COUNT, DrawFrameIn);
    // The plain menu lies under every band; only a band that lights or goes
    // out changes.
    if (now.menuBand != shownTable.menuBand) {
        if (shownTable.menuBand >= 0)
            RepaintArea(MenuBandArea(shownTable.menuBand), DrawFrameIn);
        if (now.menuBand >= 0)
            RepaintArea(MenuBandArea(now.menuBand), DrawFrameIn);
    }
    shownTable = now;
}

Shown ScreenShows()
{
    return shownOn == screen ? shown : Shown::UNKNOWN;
}

void ScreenNowShows(Shown what)
{
    shown = what;
    shownOn = screen;
    allChanged = true;
}

void RepaintArea(const SDL_Rect& area, void (*paint)(const SDL_Rect& area))
{
    const SDL_Rect clip = screen->clip_rect;
    SDL_Rect within = Within(area, clip);
    if (within.w) {
        SDL_SetClipRect(screen, &within);
        paint(area);
        SDL_SetClipRect(screen, &clip);
    }
    Changed(area);
}

void PushFrame()
{
    // Only the display's own surface ever reaches the display.
    if (!screen || screen != SDL_GetVideoSurface()) {
        changes.clear();
        allChanged = false;
        return;
    }
    if (displaySpoilt || allChanged)
        lastPushed.assign(1, WHOLE_SCREEN);
    else if (changes.empty())
        return;
    else
        lastPushed = changes;
    changes.clear();
    allChanged = false;
    displaySpoilt = false;
    ++screensPushed;
    SDL_UpdateRects(screen, static_cast<int>(lastPushed.size()), lastPushed.data());
    if (pushedSinceTaken.size() > 4 * MOST_CHANGES)
        pushedSinceTaken.assign(1, WHOLE_SCREEN);
    pushedSinceTaken.insert(pushedSinceTaken.end(), lastPushed.begin(), lastPushed.end());
}

std::vector<SDL_Rect> TakeRectsPushed()
{
    std::vector<SDL_Rect> taken;
    taken.swap(pushedSinceTaken);
    return taken;
}

void SetDigit(Uint8 width, Uint8 height)
{
    _dig_width = width;
    _dig_height = height;
    SDL_FreeSurface(digit);
    ForgetArtCopies();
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
    ForgetArtCopies();
}

void PutDigit(Uint32 value, Uint8 count, Sint16 x, Sint16 y)
{
    for (Uint8 i = 0; i < count; ++i) {
        const Sint16 dx = ScreenPosition(x + (count - 1 - i) * _dig_width);
        if (_dig_back) {
            SDL_Rect place = {dx, y, _dig_width, _dig_height};
            SDL_FillRect(screen, &place, _dig_back);
        }
        PutSurface(ArtFor(digit, screen), screen, static_cast<Sint16>((value % 10) * _dig_width), 0,
                   dx, y, _dig_width, _dig_height);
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
    PutSurface(ArtFor(Kivo, screen), screen, 0, 0, x, y, BADGE_WIDTH, BADGE_HEIGHT);
}
