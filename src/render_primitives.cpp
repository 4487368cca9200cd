/*
 * Turns decoded pictures into surfaces that are cheap to blit, and paints rectangles and pictures
 * with SDL. KeyedArt gives a decoded picture its transparent colour; ArtFor then finds or makes a
 * 16-bit copy, for which ArtColours reads the pixels and CopyInFormatOf packs them, and PutSurface
 * blits the result. The copies sit in one table searched by the art's address, so ForgetArtCopies
 * has to run before a new picture can take a released one's place.
 */
#include "render_primitives.h"

#include <cstring>
#include <vector>

#include "layout.h"
#include "shared.h"

namespace {

// Works in two passes, because the key cannot be chosen until the value of each opaque pixel is
// known: the first converts and notes the values taken, the second fills the see-through pixels.
// Colours passed as known must be this art's own, since they are indexed by the copy's width and
// height.
SDL_Surface* CopyInFormatOf(SDL_Surface* art, const SDL_PixelFormat* format,
                            const std::vector<Uint32>* known)
{
    SDL_Surface* copy = SDL_CreateRGBSurface(SDL_SWSURFACE, art->w, art->h, 16, format->Rmask,
                                             format->Gmask, format->Bmask, 0);
    if (!copy)
        return nullptr;
    std::vector<Uint32> read;
    if (!known)
        ArtColours(art, read);
    const std::vector<Uint32>& colours = known ? *known : read;
    const SDL_PixelFormat* to = copy->format;
    const int rLoss = to->Rloss, gLoss = to->Gloss, bLoss = to->Bloss;
    const int rShift = to->Rshift, gShift = to->Gshift, bShift = to->Bshift;
    // One bit for each 16-bit value a converted pixel takes.
    std::vector<Uint32> used(0x10000 / 32);
    SDL_LockSurface(copy);
    for (int y = 0; y < copy->h; ++y) {
        Uint16* row =
            reinterpret_cast<Uint16*>(static_cast<Uint8*>(copy->pixels) + y * copy->pitch);
        const Uint32* from = colours.data() + static_cast<size_t>(y * copy->w);
        for (int x = 0; x < copy->w; ++x) {
            const Uint32 c = from[x];
            if (c & SEE_THROUGH)
                continue;
            // Each channel drops its low bits and moves to its place: in RGB565, 0xFFAAAA gives
            // 31, 42 and 21, packed as 0xFD55.
            const Uint32 value = (c >> 16) >> rLoss << rShift | (c >> 8 & 0xFF) >> gLoss << gShift |
                                 (c & 0xFF) >> bLoss << bShift;
            row[x] = static_cast<Uint16>(value);
            used[value / 32] |= 1u << (value % 32);
        }
    }
    // The lowest value no opaque pixel took: with 0 and 1 taken and 2 free, the key is 2.
    Uint32 key = 0;
    while (used[key / 32] & (1u << (key % 32)))
        ++key;
    for (int y = 0; y < copy->h; ++y) {
        Uint16* row =
            reinterpret_cast<Uint16*>(static_cast<Uint8*>(copy->pixels) + y * copy->pitch);
        const Uint32* from = colours.data() + static_cast<size_t>(y * copy->w);
        for (int x = 0; x < copy->w; ++x)
            if (from[x] & SEE_THROUGH)
                row[x] = static_cast<Uint16>(key);
    }
    SDL_UnlockSurface(copy);
    // Art without a key had no see-through pixels, so its copy stays wholly opaque.
    if (art->flags & SDL_SRCCOLORKEY)
        SDL_SetColorKey(copy, SDL_SRCCOLORKEY, key);
    return copy;
}

// The copies made so far: the atlas, the menu, the digits and the badge.
struct ArtCopy {
    // Compared as an address and not read through; the copy beside it belongs to this table and is
    // null where making it failed.
    const SDL_Surface* art;
    SDL_Surface* copy;
    Uint32 rmask, gmask, bmask;
};
constexpr int MOST_COPIES = 8;
ArtCopy copies[MOST_COPIES];
int copyCount;

// The decoded image itself, or, where the decoder gave it an alpha channel,
// a copy in the same layout without one, the decoded image released.
SDL_Surface* WithoutInventedAlpha(SDL_Surface* decoded)
{
    const SDL_PixelFormat* format = decoded->format;
    if (!format->Amask || format->BytesPerPixel != 4)
        return decoded;
    SDL_Surface* art = SDL_CreateRGBSurface(SDL_SWSURFACE, decoded->w, decoded->h, 32,
                                            format->Rmask, format->Gmask, format->Bmask, 0);
    if (!art)
        OutOfMemory("the game's pictures");
    SDL_LockSurface(decoded);
    for (int y = 0; y < decoded->h; ++y) {
        const Uint8* from = static_cast<const Uint8*>(decoded->pixels) + y * decoded->pitch;
        Uint8* to = static_cast<Uint8*>(art->pixels) + y * art->pitch;
        for (int x = 0; x < decoded->w; ++x) {
            Uint32 value;
            std::memcpy(&value, from + 4 * x, 4);
            // With the alpha bits cleared, a green pixel's value can equal the key again.
            value &= ~format->Amask;
            std::memcpy(to + 4 * x, &value, 4);
        }
    }
    SDL_UnlockSurface(decoded);
    // The caller's old pointer is dead from here; only the returned one may be used.
    SDL_FreeSurface(decoded);
    return art;
}

}  // namespace

SDL_Surface* KeyedArt(SDL_Surface* decoded)
{
    if (!decoded)
        return nullptr;
    SDL_Surface* art = WithoutInventedAlpha(decoded);
    SDL_SetColorKey(art, SDL_SRCCOLORKEY, KEY_GREEN);
    return art;
}
Sint16 ScreenPosition(int value)
{
    // Wraps modulo 65536 into the signed range: 65535 becomes -1 and 40000 becomes -25536.
    const int cut = value & 0xFFFF;
    return static_cast<Sint16>(cut >= 0x8000 ? cut - 0x10000 : cut);
}

Uint16 _565(Uint8 red, Uint8 green, Uint8 blue)
{
    return static_cast<Uint16>(((red >> 3) << 11) + ((green >> 2) << 5) + (blue >> 3));
}

void FillRec(SDL_Surface* surface, Uint16 x, Uint16 y, Uint16 w, Uint16 h, Uint16 colour)
{
    if (!surface)
        return;
    SDL_Rect rect = {ScreenPosition(x), ScreenPosition(y), w, h};
    SDL_FillRect(surface, &rect, colour);
}

void PutSurface(SDL_Surface* source, SDL_Surface* destination, Sint16 sx, Sint16 sy, Sint16 dx,
                Sint16 dy, Uint16 w, Uint16 h)
{
    if (!source || !destination)
        return;
    SDL_Rect from = {sx, sy, w, h};
    // SDL clips to the destination's clip rectangle, which RepaintArea relies on, and writes the
    // clipped area back into this local.
    SDL_Rect to = {dx, dy, w, h};
    SDL_UpperBlit(source, &from, destination, &to);
}

void ArtColours(SDL_Surface* art, std::vector<Uint32>& colours)
{
    colours.resize(static_cast<size_t>(art->w * art->h));
    const SDL_PixelFormat* f = art->format;
    const bool keyed = art->flags & SDL_SRCCOLORKEY;
    const Uint32 key = f->colorkey, unused = f->Amask;
    const Uint32 rMask = f->Rmask, gMask = f->Gmask, bMask = f->Bmask;
    const int rShift = f->Rshift, gShift = f->Gshift, bShift = f->Bshift;
    const int rLoss = f->Rloss, gLoss = f->Gloss, bLoss = f->Bloss;
    const int bytes = f->BytesPerPixel;
    SDL_LockSurface(art);
    for (int y = 0; y < art->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(art->pixels) + y * art->pitch;
        Uint32* out = colours.data() + static_cast<size_t>(y * art->w);
        for (int x = 0; x < art->w; ++x, row += bytes) {
            Uint32 value = row[0];
            if (bytes > 1)
                value |= Uint32(row[1]) << 8;
            if (bytes > 2)
                value |= Uint32(row[2]) << 16;
            if (bytes > 3)
                value |= Uint32(row[3]) << 24;
            // Alpha bits go before the comparison with the key, which they would otherwise defeat.
            value &= ~unused;
            // A 5-bit 31 widens to 248, not 255. Colours fill only the low 24 bits, which leaves
            // bit 31 free for SEE_THROUGH.
            out[x] = keyed && value == key ? SEE_THROUGH
                                           : (value & rMask) >> rShift << rLoss << 16 |
                                                 (value & gMask) >> gShift << gLoss << 8 |
                                                 (value & bMask) >> bShift << bLoss;
        }
    }
    SDL_UnlockSurface(art);
}

SDL_Surface* ArtFor(SDL_Surface* art, const SDL_Surface* destination,
                    const std::vector<Uint32>* colours)
{
    if (!art || !destination || destination->format->BitsPerPixel != 16)
        return art;
    if ((art->flags & SDL_SRCALPHA) && art->format->alpha != SDL_ALPHA_OPAQUE)
        return art;
    const SDL_PixelFormat* format = destination->format;
    for (int i = 0; i < copyCount; ++i) {
        const ArtCopy& c = copies[i];
        // A hit ignores the colours passed in. A copy that failed stays in the table as null, so
        // the art itself is drawn without trying again each time.
        if (c.art == art && c.rmask == format->Rmask && c.gmask == format->Gmask &&
            c.bmask == format->Bmask)
            return c.copy ? c.copy : art;
    }
    // A full table is emptied whole, which frees copies handed out earlier: a caller must blit the
    // returned surface at once and not keep it.
    if (copyCount == MOST_COPIES)
        ForgetArtCopies();
    copies[copyCount++] = {art, CopyInFormatOf(art, format, colours), format->Rmask, format->Gmask,
                           format->Bmask};
    return copies[copyCount - 1].copy ? copies[copyCount - 1].copy : art;
}

void ForgetArtCopies()
{
    // Frees the copies alone, the art staying with its owner; SDL_FreeSurface accepts the null of
    // a failed copy.
    for (int i = 0; i < copyCount; ++i)
        SDL_FreeSurface(copies[i].copy);
    copyCount = 0;
}
