// The console's PNG decoder against SDL_image, which the desktop build
// decodes with: the same surface, field for field and pixel for pixel, for
// every picture the game embeds and for every kind of PNG; and a broken
// image gives null and a reason, never a crash.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets.h"
#include "platform_image.h"

namespace {

// SDL is started before each test and shut down after it, so surfaces and streams are made and
// released within a single test body.
class Decoders : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    void TearDown() override { SDL_Quit(); }
};

// The stream reads the vector's bytes in place and doesn't own them, so the vector must outlive
// the stream. Each call starts a fresh stream at the first byte, which is why the two decoders can
// be given the same vector in turn.
SDL_RWops* Stream(const std::vector<Uint8>& bytes)
{
    return SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
}

// A failed ASSERT here ends only this function and the caller runs on, so a caller that goes on to
// dereference a surface needs its own null check. The surfaces stay the caller's to free.
void ExpectSameSurface(SDL_Surface* ours, SDL_Surface* theirs)
{
    ASSERT_NE(theirs, nullptr) << IMG_GetError();
    ASSERT_NE(ours, nullptr) << SDL_GetError();
    EXPECT_EQ(ours->flags, theirs->flags);
    EXPECT_EQ(ours->w, theirs->w);
    EXPECT_EQ(ours->h, theirs->h);
    EXPECT_EQ(ours->pitch, theirs->pitch);
    const SDL_PixelFormat& a = *ours->format;
    const SDL_PixelFormat& b = *theirs->format;
    EXPECT_EQ(a.BitsPerPixel, b.BitsPerPixel);
    EXPECT_EQ(a.BytesPerPixel, b.BytesPerPixel);
    EXPECT_EQ(a.Rmask, b.Rmask);
    EXPECT_EQ(a.Gmask, b.Gmask);
    EXPECT_EQ(a.Bmask, b.Bmask);
    EXPECT_EQ(a.Amask, b.Amask);
    EXPECT_EQ(a.Rshift, b.Rshift);
    EXPECT_EQ(a.Gshift, b.Gshift);
    EXPECT_EQ(a.Bshift, b.Bshift);
    EXPECT_EQ(a.Ashift, b.Ashift);
    EXPECT_EQ(a.Rloss, b.Rloss);
    EXPECT_EQ(a.Gloss, b.Gloss);
    EXPECT_EQ(a.Bloss, b.Bloss);
    EXPECT_EQ(a.Aloss, b.Aloss);
    EXPECT_EQ(a.colorkey, b.colorkey);
    EXPECT_EQ(a.alpha, b.alpha);
    // Both surfaces must have a palette or neither, or the loop below would follow a null pointer.
    ASSERT_EQ(a.palette != nullptr, b.palette != nullptr);
    if (a.palette) {
        ASSERT_EQ(a.palette->ncolors, b.palette->ncolors);
        for (int i = 0; i < a.palette->ncolors; ++i) {
            // The three colours are compared by name because SDL_Color has a fourth, unused byte
            // that may differ between the decoders.
            const SDL_Color& x = a.palette->colors[i];
            const SDL_Color& y = b.palette->colors[i];
            EXPECT_TRUE(x.r == y.r && x.g == y.g && x.b == y.b) << "palette entry " << i;
        }
    }
    // The same three values were checked above with EXPECT, which carries on after a mismatch.
    // Here a mismatch must stop the function, since the loop walks both pixel buffers with the
    // sizes of ours and could read past the end of theirs.
    ASSERT_EQ(ours->w, theirs->w);
    ASSERT_EQ(ours->h, theirs->h);
    ASSERT_EQ(a.BytesPerPixel, b.BytesPerPixel);
    // Only the bytes that hold pixels are compared, not the padding up to the pitch. A 24-bit row
    // 13 pixels wide has 39 bytes of pixels, which SDL pads to a pitch of 40, and what the last
    // byte holds means nothing.
    const size_t row = static_cast<size_t>(ours->w) * a.BytesPerPixel;
    int rowsDiffering = 0;
    for (int y = 0; y < ours->h; ++y) {
        const Uint8* p = static_cast<const Uint8*>(ours->pixels) + y * ours->pitch;
        const Uint8* q = static_cast<const Uint8*>(theirs->pixels) + y * theirs->pitch;
        // Differing rows are counted and reported once, so that a wrong picture doesn't give a
        // failure for each of its rows.
        rowsDiffering += std::memcmp(p, q, row) != 0;
    }
    EXPECT_EQ(rowsDiffering, 0) << "rows whose pixels differ";
}

TEST_F(Decoders, EveryEmbeddedPictureDecodesAsSdlImageDecodesIt)
{
    struct Embedded {
        const char* name;
        const Uint8* data;
        Uint32 size;
    };
    for (const Embedded& e :
         {Embedded{"atlas", iImage, iImage_size}, Embedded{"menu", iMenu, iMenu_size},
          Embedded{"font", iFont, iFont_size}}) {
        SCOPED_TRACE(e.name);
        // The 1 hands the stream over to the decoder to close, so only the surface is left to
        // free.
        SDL_Surface* theirs = IMG_Load_RW(SDL_RWFromConstMem(e.data, int(e.size)), 1);
        SDL_Surface* ours = LoadPng_RW(SDL_RWFromConstMem(e.data, int(e.size)), 1);
        ExpectSameSurface(ours, theirs);
        // As the game has it: 24 bits, red in the lowest byte, no key yet.
        ASSERT_NE(ours, nullptr);
        EXPECT_EQ(ours->format->BitsPerPixel, 24);
        EXPECT_EQ(ours->format->Rmask, 0x0000FFu);
        EXPECT_EQ(ours->format->Bmask, 0xFF0000u);
        EXPECT_FALSE(ours->flags & SDL_SRCCOLORKEY);
        SDL_FreeSurface(ours);
        SDL_FreeSurface(theirs);
    }
}

// Every kind of PNG a picture could be saved as, written by libpng.
enum class Clear { NONE, ONE_ENTRY, TWO_ENTRIES, TRANSLUCENT_ENTRIES, OPAQUE_ENTRIES, COLOUR };
// One row of the parameter table: what Written() needs to make a PNG. The palette choices of clear
// go with PALETTE pictures, and COLOUR with RGB or grey ones, which name a single transparent
// colour instead.
struct Kind {
    const char* name;
    int colour;
    int depth;
    bool interlaced;
    Clear clear;
};
// GoogleTest finds this by its name and argument type and prints a failing parameter by its name,
// not as raw bytes.
void PrintTo(const Kind& kind, std::ostream* out)
{
    *out << kind.name;
}

// libpng's write callback, called repeatedly with pieces of the file. The io pointer is the vector
// that Written() registers with png_set_write_fn.
void Append(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<std::vector<Uint8>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Makes the PNG in memory with the same bytes for a kind on every run. An empty vector means that
// libpng failed, and the caller has to check for it.
std::vector<Uint8> Written(const Kind& kind)
{
    // A width of 13 leaves rows that end inside a byte at low depths: at 1 bit a row takes 2 bytes
    // with 3 bits over, at 4 bits 7 bytes with half of one over.
    constexpr int W = 13, H = 7;
    std::vector<Uint8> file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // No error functions were given above, so an error in any of the libpng calls below jumps back
    // to this point with a nonzero value.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write " << kind.name;
        return {};
    }
    png_set_write_fn(png, &file, Append, nullptr);
    png_set_IHDR(png, info, W, H, kind.depth, kind.colour,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // A palette holds 256 entries at most, hence the limit of 8 for 16-bit pictures. A depth of 4
    // gives 16 entries.
    const int entries = 1 << std::min(kind.depth, 8);
    std::vector<png_color> palette;
    // The values wrap at 256: entry 4 has red 4 * 71 + 3 = 287, stored as 31. As 71 is odd, no two
    // of up to 256 entries share a red value, so a mixed-up palette shows.
    for (int i = 0; i < entries; ++i)
        palette.push_back(png_color{Uint8(i * 71 + 3), Uint8(255 - i * 13), Uint8(i * 29)});
    if (kind.colour == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette.data(), entries);
    // One alpha per palette entry, counted from entry 0; entries past the end of the list are
    // opaque. So oneClear clears entry 1 alone, and twoClear clears entries 0 and 2.
    const png_byte oneClear[] = {255, 0, 255}, twoClear[] = {0, 255, 0};
    const png_byte translucent[] = {255, 128, 0}, opaque[] = {255, 255};
    png_color_16 colour{};
    // 16-bit samples whose low bytes are the key that SDL_image makes of them.
    const bool wide = kind.depth == 16;
    colour.red = wide ? 0x1234 : 0x34, colour.green = 0x0077, colour.blue = wide ? 0x99AB : 0xAB;
    // libpng takes gray for a grey picture and the other three for an RGB one, so one struct
    // serves both.
    colour.gray = 1;
    switch (kind.clear) {
    case Clear::ONE_ENTRY:
        png_set_tRNS(png, info, oneClear, sizeof oneClear, nullptr);
        break;
    case Clear::TWO_ENTRIES:
        png_set_tRNS(png, info, twoClear, sizeof twoClear, nullptr);
        break;
    case Clear::TRANSLUCENT_ENTRIES:
        png_set_tRNS(png, info, translucent, sizeof translucent, nullptr);
        break;
    case Clear::OPAQUE_ENTRIES:
        png_set_tRNS(png, info, opaque, sizeof opaque, nullptr);
        break;
    case Clear::COLOUR:
        png_set_tRNS(png, info, nullptr, 0, &colour);
        break;
    case Clear::NONE:
        break;
    }
    // The palette and the transparency go out with this call, so they have to be set before it.
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<std::vector<png_byte>> rows(H, std::vector<png_byte>(rowBytes));
    // The sum is cut to a byte: an RGB picture starts with 3 * 7 = 21, and its second row with
    // (101 + 3) * 7 = 728, stored as 216. Any byte is valid pixel data for a palette picture too,
    // because the palette has an entry for every index its depth can express.
    for (int y = 0; y < H; ++y)
        for (size_t i = 0; i < rowBytes; ++i)
            rows[y][i] = static_cast<png_byte>((i * 37 + y * 101 + channels) * 7);
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    // png_write_image makes all the passes of an interlaced picture by itself, so both layouts
    // share this path.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return file;
}

// Decoders is already a Test, so only the parameter interface is added; TestWithParam would bring
// in a second Test base.
class EveryKindOfPng : public Decoders, public ::testing::WithParamInterface<Kind> { };

TEST_P(EveryKindOfPng, DecodesAsSdlImageDecodesIt)
{
    const std::vector<Uint8> file = Written(GetParam());
    ASSERT_FALSE(file.empty());
    SDL_Surface* theirs = IMG_Load_RW(Stream(file), 1);
    SDL_Surface* ours = LoadPng_RW(Stream(file), 1);
    ExpectSameSurface(ours, theirs);
    SDL_FreeSurface(ours);
    SDL_FreeSurface(theirs);
}

constexpr int RGB = PNG_COLOR_TYPE_RGB, RGBA = PNG_COLOR_TYPE_RGB_ALPHA;
constexpr int GREY = PNG_COLOR_TYPE_GRAY, GREY_ALPHA = PNG_COLOR_TYPE_GRAY_ALPHA;
constexpr int PALETTE = PNG_COLOR_TYPE_PALETTE;

// The last argument turns each kind's name into the test's name, so names must be unique and made
// of letters and digits alone.
INSTANTIATE_TEST_SUITE_P(
    Decoders, EveryKindOfPng,
    ::testing::Values(
        Kind{"Rgb8", RGB, 8, false, Clear::NONE}, Kind{"Rgb8Interlaced", RGB, 8, true, Clear::NONE},
        Kind{"Rgb16", RGB, 16, false, Clear::NONE},
        Kind{"Rgb8KeyColour", RGB, 8, false, Clear::COLOUR},
        Kind{"Rgb16KeyColour", RGB, 16, false, Clear::COLOUR},
        Kind{"Rgba8", RGBA, 8, false, Clear::NONE}, Kind{"Rgba16", RGBA, 16, false, Clear::NONE},
        Kind{"Grey1", GREY, 1, false, Clear::NONE}, Kind{"Grey4", GREY, 4, false, Clear::NONE},
        Kind{"Grey8", GREY, 8, false, Clear::NONE}, Kind{"Grey16", GREY, 16, false, Clear::NONE},
        Kind{"Grey8KeyColour", GREY, 8, false, Clear::COLOUR},
        Kind{"GreyAlpha8", GREY_ALPHA, 8, false, Clear::NONE},
        Kind{"Palette1", PALETTE, 1, false, Clear::NONE},
        Kind{"Palette2", PALETTE, 2, false, Clear::NONE},
        Kind{"Palette4Interlaced", PALETTE, 4, true, Clear::NONE},
        Kind{"Palette8", PALETTE, 8, false, Clear::NONE},
        Kind{"Palette8OneClearEntry", PALETTE, 8, false, Clear::ONE_ENTRY},
        Kind{"Palette8TwoClearEntries", PALETTE, 8, false, Clear::TWO_ENTRIES},
        Kind{"Palette4TranslucentEntries", PALETTE, 4, false, Clear::TRANSLUCENT_ENTRIES},
        Kind{"Palette8OpaqueEntries", PALETTE, 8, false, Clear::OPAQUE_ENTRIES}),
    [](const ::testing::TestParamInfo<Kind>& param) { return param.param.name; });

// A broken picture: null and a reason from the game's decoder, as from
// SDL_image, and the stream closed as asked.
TEST_F(Decoders, ABrokenPictureGivesNullAndAReason)
{
    const std::vector<Uint8> atlas(iImage, iImage + iImage_size);
    // The first bytes of the atlas; length must not exceed its size.
    auto cut = [&atlas](size_t length) {
        return std::vector<Uint8>(atlas.begin(), atlas.begin() + long(length));
    };
    std::vector<Uint8> badHeader = atlas, badData = atlas;
    // The signature, the chunk's length and its type take 16 bytes. The header's 13 bytes of data
    // follow at 16 to 28, with the width in 16 to 19 and the height in 20 to 23, and their CRC
    // starts at 29.
    badHeader[20] ^= 0x40;              // the width, under the header's CRC
    badData[atlas.size() / 2] ^= 0x5A;  // inside the compressed pixels
    std::vector<Uint8> notPng(64, 'B');
    struct Broken {
        const char* name;
        std::vector<Uint8> bytes;
    };
    for (const Broken& b :
         {Broken{"empty", {}}, Broken{"the signature alone", cut(8)},
          Broken{"cut in the header", cut(20)}, Broken{"cut in the pixels", cut(atlas.size() / 2)},
          Broken{"a header that fails its CRC", badHeader},
          Broken{"pixels that fail their CRC", badData}, Broken{"not a PNG", notPng}}) {
        SCOPED_TRACE(b.name);
        // Without this, a message left by the case before would satisfy the check for a reason
        // below.
        SDL_ClearError();
        SDL_Surface* ours = LoadPng_RW(Stream(b.bytes), 1);
        EXPECT_EQ(ours, nullptr);
        EXPECT_STRNE(SDL_GetError(), "");
        SDL_Surface* theirs = IMG_Load_RW(Stream(b.bytes), 1);
        EXPECT_EQ(theirs, nullptr) << "SDL_image decodes it";
        // Freeing null does nothing in SDL; these calls matter when an expectation above failed
        // and a surface did come back.
        SDL_FreeSurface(ours);
        SDL_FreeSurface(theirs);
    }
    SDL_ClearError();
    EXPECT_EQ(LoadPng_RW(nullptr, 1), nullptr);
    EXPECT_STRNE(SDL_GetError(), "");
}

// Outside the test because the stream's close is a plain function pointer: the lambda put there
// can't capture a local counter.
int closes;

TEST_F(Decoders, TheStreamIsClosedOnlyWhenAskedWhetherTheDecodingWorkedOrNot)
{
    const std::vector<Uint8> atlas(iImage, iImage + iImage_size);
    const std::vector<Uint8> broken(atlas.begin(), atlas.begin() + 100);
    for (const std::vector<Uint8>* bytes : {&atlas, &broken}) {
        for (const int freesource : {0, 1}) {
            closes = 0;
            SDL_RWops* stream = Stream(*bytes);
            // The original close is kept for the case in which the decoder must leave the stream
            // open. The replacement counts the call and then frees the SDL_RWops itself; the bytes
            // belong to the vector.
            const auto closeOfMemory = stream->close;
            stream->close = [](SDL_RWops* context) {
                ++closes;
                SDL_FreeRW(context);
                return 0;
            };
            SDL_Surface* surface = LoadPng_RW(stream, freesource);
            EXPECT_EQ(surface != nullptr, bytes == &atlas);
            SDL_FreeSurface(surface);
            // freesource is also the number of closes expected: 0 or 1. A second close on some
            // error path would give 2.
            EXPECT_EQ(closes, freesource) << (bytes == &atlas ? "decoded" : "broken");
            // After a decode with freesource 1 the stream is gone and must not be touched; with 0
            // it is still the test's to close.
            if (!freesource)
                closeOfMemory(stream);
        }
    }
}

}  // namespace
