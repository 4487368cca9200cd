#include "render_primitives.h"

#include <cstring>

#include "layout.h"
#include "shared.h"

namespace {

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
            value &= ~format->Amask;
            std::memcpy(to + 4 * x, &value, 4);
        }
    }
    SDL_UnlockSurface(decoded);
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
    SDL_Rect to = {dx, dy, w, h};
    SDL_UpperBlit(source, &from, destination, &to);
}
