#include <cstdlib>

#include "game.h"
#include "input.h"
#include "shell.h"

int main(int, char**)
{
    CatchSignals();
    if (!Init()) {
        Quit();
        // Only reached when the launcher could not be started either.
        return EXIT_FAILURE;
    }
    SDL_ShowCursor(SDL_DISABLE);
    atexit(Quit);
    InitStick(0);
    Start();
    StartTicks();
    EventLoop();
    StopTicks();
    ReleaseArt();
    return 0;
}
