// accordion-frame: the first frame of a deal, painted by the game's own
// drawing code from the pictures its image layer decodes, written as the
// screen's raw pixels (320x240 RGB565, row after row). It opens nothing but
// SDL's dummy video and starts no thread, so the console build runs under
// qemu-user, whose CPU model is the console's ARMv4T but which cannot start
// the console's threads; its frame must equal the desktop build's.
//
//   accordion-frame SEED OUT.raw
//   accordion-frame --check SEED TICKS   random play, each tick's frame
//                                        checked against a whole repaint
//                                        (tools/frame_check.h)

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frame_check.h"
#include "game.h"
#include "input.h"
#include "layout.h"
#include "platform.h"
#include "render.h"
#include "shell.h"

int main(int argc, char** argv)
{
    const bool check = argc == 4 && std::strcmp(argv[1], "--check") == 0;
    if (argc != 3 && !check) {
        std::fprintf(stderr, "usage: accordion-frame SEED OUT.raw | --check SEED TICKS\n");
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) < 0) {
        std::fprintf(stderr, "accordion-frame: %s\n", SDL_GetError());
        return 1;
    }
    screen = SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BITS, VideoModeFlags());
    if (!screen || !LoadArt()) {
        std::fprintf(stderr, "accordion-frame: no screen or no pictures: %s\n", SDL_GetError());
        return 1;
    }
    if (check) {
        InitStick(0);
        const std::string fault = PlayComparingFrames(
            static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)), std::atoi(argv[3]));
        ReleaseArt();
        SDL_Quit();
        if (!fault.empty()) {
            std::fprintf(stderr, "accordion-frame: %s\n", fault.c_str());
            return 1;
        }
        return 0;
    }
    ResetGame();
    srand(static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)));
    DealFromGenerator();
    PaintFrame();

    std::FILE* out = std::fopen(argv[2], "wb");
    bool written = out != nullptr;
    for (int y = 0; written && y < screen->h; ++y) {
        const auto* row = static_cast<const Uint8*>(screen->pixels) + y * screen->pitch;
        written = std::fwrite(row, 2, static_cast<size_t>(screen->w), out) ==
                  static_cast<size_t>(screen->w);
    }
    if (out)
        written = std::fclose(out) == 0 && written;
    ReleaseArt();
    SDL_Quit();
    if (!written) {
        std::fprintf(stderr, "accordion-frame: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
