#include <cstdlib>
#include <new>

#include "game.h"
#include "input.h"
#include "shell.h"

int main(int, char**)
{
    ArmHandOver();
    try {
        if (!Init()) {
            Quit();
            // Only reached when the launcher could not be started either.
            return EXIT_FAILURE;
        }
        SDL_ShowCursor(SDL_DISABLE);
        InitStick(0);
        Start();
        StartTicks();
        EventLoop();
        StopTicks();
        ReleaseArt();
    } catch (const std::bad_alloc&) {
        OutOfMemory("the game");
    }
    return 0;
}
