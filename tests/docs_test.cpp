// The pictures in docs/ are what `make screenshots` makes of the game as it
// is now: each listed in docs/pictures.txt with its snapshot options.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "render.h"
#include "support.h"

namespace {

int Scale(const std::string& options)
{
    const size_t at = options.find("--scale ");
    // The 8 skips "--scale " itself, and atoi stops at the first character that is no digit.
    // Options without it mean a scale of 1.
    return at == std::string::npos ? 1 : std::atoi(options.c_str() + at + 8);
}

TEST(DocsPictures, MatchWhatTheCommandMakes)
{
    const std::vector<ListedPicture> pictures = PicturesListed(SOURCE_DIR "/docs/pictures.txt");
    // A list that is missing or read as empty would otherwise pass, as the loop would compare
    // nothing.
    ASSERT_GE(pictures.size(), 3u) << "docs/pictures.txt";
    const std::string dir = TempDir();
    ASSERT_FALSE(dir.empty());
    const std::string command = SOURCE_DIR "/scripts/screenshots.sh " + dir + " " +
                                ProgramCommand(SNAPSHOT_PROGRAM) + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const ListedPicture& p : pictures) {
        SCOPED_TRACE(p.file + ":" + p.options);
        SDL_Surface* committed = IMG_Load((SOURCE_DIR "/docs/" + p.file).c_str());
        SDL_Surface* made = IMG_Load((dir + "/" + p.file).c_str());
        ASSERT_NE(committed, nullptr) << IMG_GetError();
        ASSERT_NE(made, nullptr) << IMG_GetError();
        // Equal sizes are required before the pixel loop, which reads both surfaces at the same
        // coordinates.
        ASSERT_EQ(made->w, committed->w);
        ASSERT_EQ(made->h, committed->h);
        const int scale = Scale(p.options);
        const SDL_Rect blended = SelectedPlace(p.options);
        int differing = 0;
        for (int y = 0; y < made->h; ++y)
            for (int x = 0; x < made->w; ++x) {
                const Rgb want = PixelAt(committed, x, y), got = PixelAt(made, x, y);
                // The blended place is in unscaled pixels: at scale 2, pixel (101, 60) is looked
                // up as (50, 30). Inside it colours may differ by BLEND_STEPS, elsewhere by none.
                const int steps = Inside(blended, x / scale, y / scale) ? BLEND_STEPS : 0;
                // Colours are compared as 565 values. The count goes up for each pixel that
                // differs, but the first three alone are printed, so a stale picture does not
                // flood the log.
                if (!Close(_565(want.r, want.g, want.b), _565(got.r, got.g, got.b), steps) &&
                    differing++ < 3)
                    ADD_FAILURE() << "(" << x << ", " << y << "): " << want << " committed, " << got
                                  << " made";
            }
        EXPECT_EQ(differing, 0) << "docs/" << p.file << " is stale: `make screenshots`";
        SDL_FreeSurface(committed);
        SDL_FreeSurface(made);
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
