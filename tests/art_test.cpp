// The committed pictures are what the pixel maps under art/ make, in the
// formats the game decodes.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support.h"

namespace {

// A file that cannot be opened gives an empty vector, not an error, so each test checks for bytes
// before it relies on them.
std::vector<unsigned char> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Builds the value from the highest byte down, so the lowest address ends up least significant: 28
// 00 00 00 in hex gives 40. Nothing checks the range here; the caller must know that at + width
// fits in b.
unsigned Little(const std::vector<unsigned char>& b, size_t at, int width)
{
    unsigned value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | b[at + i];
    return value;
}

const char* const pictures[] = {"atlas.png", "menu.png", "digits.bmp",  "badge.bmp",
                                "font.png",  "icon.png", "icon-64.png", "icon-128.png"};

TEST(Art, RegeneratingGivesTheCommittedBytes)
{
    const std::string out = TempDir();
    const std::string command = ProgramCommand(ARTGEN_PROGRAM) + " " SOURCE_DIR "/art " + out;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const char* name : pictures) {
        const auto made = Bytes(out + "/" + name);
        // Two unreadable files would compare equal, both being empty, so emptiness has to fail by
        // itself.
        EXPECT_FALSE(made.empty()) << name;
        EXPECT_TRUE(made == Bytes(std::string(SOURCE_DIR "/assets/") + name))
            << name << " differs from what art/ makes: run accordion-artgen art assets";
    }
    std::system(("rm -rf '" + out + "'").c_str());
}

TEST(Art, PngsAreEightBitRgbWithoutAlphaOrInterlace)
{
    for (const char* name :
         {"atlas.png", "menu.png", "font.png", "icon.png", "icon-64.png", "icon-128.png"}) {
        const auto png = Bytes(std::string(SOURCE_DIR "/assets/") + name);
        // The 8-byte signature and the 25-byte IHDR chunk make 33, so every index below is in
        // range.
        ASSERT_GT(png.size(), 33u);
        // The chunk's type follows the signature and a 4-byte length. Width and height take bytes
        // 16 to 23, which puts the depth at 24.
        EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR") << name;
        EXPECT_EQ(png[24], 8) << name << ": bit depth";
        EXPECT_EQ(png[25], 2) << name << ": colour type";
        EXPECT_EQ(png[28], 0) << name << ": interlace";
    }
}

// A desktop's larger icons are the 32x32 one with every pixel made a square
// block: no blurred edge, no colour the small one lacks.
TEST(Art, LargerIconsAreTheSmallOneInSharpBlocks)
{
    SDL_Surface* small = IMG_Load(SOURCE_DIR "/assets/icon.png");
    ASSERT_NE(small, nullptr) << IMG_GetError();
    ASSERT_EQ(small->w, 32);
    ASSERT_EQ(small->h, 32);
    for (const int size : {64, 128}) {
        const std::string name = SOURCE_DIR "/assets/icon-" + std::to_string(size) + ".png";
        SDL_Surface* big = IMG_Load(name.c_str());
        ASSERT_NE(big, nullptr) << name << ": " << IMG_GetError();
        ASSERT_EQ(big->w, size) << name;
        ASSERT_EQ(big->h, size) << name;
        // For 64 the scale is 2, so pixel (5, 3) must match (2, 1) of the small icon.
        const int scale = size / 32;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                ASSERT_EQ(PixelAt(big, x, y), PixelAt(small, x / scale, y / scale))
                    << name << " (" << x << ", " << y << ")";
        SDL_FreeSurface(big);
    }
    SDL_FreeSurface(small);
}

TEST(Art, BmpsAreUncompressedBottomUpWithTheirDepth)
{
    struct Expected {
        const char* name;
        unsigned width, height, bits;
    };
    for (const Expected& e :
         {Expected{"digits.bmp", 100, 13, 32}, Expected{"badge.bmp", 50, 10, 24}}) {
        const auto bmp = Bytes(std::string(SOURCE_DIR "/assets/") + e.name);
        // A 14-byte file header and a 40-byte information header come before the pixels.
        ASSERT_GT(bmp.size(), 54u);
        EXPECT_EQ(bmp[0], 'B');
        EXPECT_EQ(bmp[1], 'M');
        EXPECT_EQ(Little(bmp, 14, 4), 40u) << e.name << ": information header";
        EXPECT_EQ(Little(bmp, 18, 4), e.width) << e.name;
        // A top-down file stores a negative height, which reads here as a huge unsigned number and
        // fails.
        EXPECT_EQ(Little(bmp, 22, 4), e.height) << e.name << ": positive height, rows bottom-up";
        EXPECT_EQ(Little(bmp, 28, 2), e.bits) << e.name;
        EXPECT_EQ(Little(bmp, 30, 4), 0u) << e.name << ": no compression";
        if (e.bits == 32) {
            // Bytes 10 to 13 hold the offset of the pixels. Rows of four-byte pixels need no
            // padding, so steps of 4 stay aligned from row to row.
            for (size_t at = Little(bmp, 10, 4) + 3; at < bmp.size(); at += 4)
                ASSERT_EQ(bmp[at], 0) << "the fourth byte of every pixel is 0";
        }
    }
}

}  // namespace
