#include "platform_image.h"

#include <png.h>

namespace {

constexpr int NO_KEY = -1;

void ReadFromSource(png_structp png, png_bytep data, size_t length)
{
    auto* source = static_cast<SDL_RWops*>(png_get_io_ptr(png));
    if (SDL_RWread(source, data, 1, static_cast<int>(length)) != static_cast<int>(length))
        png_error(png, "the image ends early");
}

[[noreturn]] void Fail(png_structp png, png_const_charp message)
{
    SDL_SetError("Unable to decode the PNG image: %s", message);
    png_longjmp(png, 1);
}

// libpng's remarks on the art's colour-profile chunks say nothing the game
// can act on.
void Unheeded(png_structp, png_const_charp) { }

// A palette whose transparency table makes exactly one entry clear and every
// other one opaque keeps its palette, with that entry as the colour key;
// NO_KEY where none is clear. Any other table (-2) turns the image into RGBA.
int ClearEntry(png_const_bytep alphas, int count)
{
    int clear = NO_KEY;
    for (int entry = 0; entry < count; ++entry) {
        if (alphas[entry] == 0 && clear == NO_KEY)
            clear = entry;
        else if (alphas[entry] != 255)
            return -2;
    }
    return clear;
}

// The surface SDL_image makes of a PNG: 16-bit channels cut to 8 bits, fewer
// than 8 bits a pixel spread to bytes, grey scaled to 8 bits, grey with alpha
// made RGBA; a palette stays a palette, RGB stays RGB, red in the lowest
// byte. A transparent colour becomes the colour key, except on grey (made
// grey with alpha) and on a palette with translucent entries (made RGBA).
void Read(png_structp png, png_infop info, SDL_Surface* volatile& surface)
{
    png_uint_32 width, height;
    int depth, colour, interlace;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    const int givenColour = colour;
    png_set_strip_16(png);
    png_set_packing(png);
    if (colour == PNG_COLOR_TYPE_GRAY)
        png_set_expand(png);
    int key = NO_KEY;
    Uint8 keyRed = 0, keyGreen = 0, keyBlue = 0;
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_bytep alphas;
        int count;
        png_color_16p transparent;
        png_get_tRNS(png, info, &alphas, &count, &transparent);
        if (colour == PNG_COLOR_TYPE_PALETTE) {
            key = ClearEntry(alphas, count);
            if (key < NO_KEY) {
                key = NO_KEY;
                png_set_expand(png);
            }
        } else {
            key = 0;
            // As SDL_image does: the low byte of each 16-bit sample.
            keyRed = static_cast<Uint8>(transparent->red);
            keyGreen = static_cast<Uint8>(transparent->green);
            keyBlue = static_cast<Uint8>(transparent->blue);
        }
    }
    if (colour == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);

    const int channels = png_get_channels(png, info);
    Uint32 red = 0, green = 0, blue = 0, alpha = 0;
    if (colour != PNG_COLOR_TYPE_PALETTE) {
        const bool little = SDL_BYTEORDER == SDL_LIL_ENDIAN;
        const int shift = channels == 4 ? 0 : 8;
        red = little ? 0x000000FF : 0xFF000000 >> shift;
        green = little ? 0x0000FF00 : 0x00FF0000 >> shift;
        blue = little ? 0x00FF0000 : 0x0000FF00 >> shift;
        alpha = channels != 4 ? 0 : little ? 0xFF000000 : 0x000000FF;
    }
    surface = SDL_CreateRGBSurface(SDL_SWSURFACE, static_cast<int>(width), static_cast<int>(height),
                                   depth * channels, red, green, blue, alpha);
    if (!surface)
        png_error(png, "out of memory");
    if (key != NO_KEY) {
        if (givenColour != PNG_COLOR_TYPE_PALETTE)
            key = static_cast<int>(SDL_MapRGB(surface->format, keyRed, keyGreen, keyBlue));
        SDL_SetColorKey(surface, SDL_SRCCOLORKEY, static_cast<Uint32>(key));
    }
    Uint8* const pixels = static_cast<Uint8*>(surface->pixels);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, pixels + y * surface->pitch, nullptr);

    SDL_Palette* palette = surface->format->palette;
    if (!palette)
        return;
    if (colour == PNG_COLOR_TYPE_GRAY) {
        palette->ncolors = 256;
        for (int i = 0; i < 256; ++i)
            palette->colors[i] = SDL_Color{Uint8(i), Uint8(i), Uint8(i), 0};
        return;
    }
    png_colorp entries;
    int count = 0;
    png_get_PLTE(png, info, &entries, &count);
    if (count <= 0)
        return;
    palette->ncolors = count;
    for (int i = 0; i < count; ++i)
        palette->colors[i] = SDL_Color{entries[i].red, entries[i].green, entries[i].blue, 0};
}

SDL_Surface* Decode(SDL_RWops* source)
{
    png_byte signature[8];
    if (SDL_RWread(source, signature, 1, sizeof signature) != sizeof signature ||
        png_sig_cmp(signature, 0, sizeof signature) != 0) {
        SDL_SetError("Not a PNG image");
        return nullptr;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Unheeded);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        SDL_OutOfMemory();
        return nullptr;
    }
    SDL_Surface* volatile surface = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        SDL_FreeSurface(surface);
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    png_set_read_fn(png, source, ReadFromSource);
    png_set_sig_bytes(png, sizeof signature);
    png_read_info(png, info);
    Read(png, info, surface);
    png_destroy_read_struct(&png, &info, nullptr);
    return surface;
}

}  // namespace

SDL_Surface* LoadPng_RW(SDL_RWops* source, int freesource)
{
    if (!source) {
        SDL_SetError("No data to decode a PNG image from");
        return nullptr;
    }
    SDL_Surface* surface = Decode(source);
    if (freesource)
        SDL_RWclose(source);
    return surface;
}

#ifdef GP2X
SDL_Surface* IMG_Load_RW(SDL_RWops* source, int freesource)
{
    return LoadPng_RW(source, freesource);
}
#endif
