// accordion-tick-bench: the game's ticks, one phase at a time, for counting
// the instructions each costs: start-up, an idle play tick, a cursor step, a
// deal, a selection, a move, a take-back, an idle menu tick, Option's page
// opening, an idle page tick and the worst frame (52 cards, one selected).
// Like accordion-frame it opens nothing but SDL's dummy video and starts no
// thread, so that the console build runs under qemu-arm.
//
// It prints one line a phase, "phase INDEX CEILING NAME", and marks each
// phase's start and end for the counter that runs it:
//   console: a write to descriptor -1 (start) or -2 (end) of INDEX bytes,
//            which fails and which bench/count_plugin.cpp watches for;
//   desktop: callgrind's client requests, one dump a phase.
// scripts/bench-tick.sh runs it and checks the ceilings.
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#if !defined(GP2X) && __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define COUNT_WITH_CALLGRIND 1
#endif

#include "game.h"
#include "input.h"
#include "layout.h"
#include "option.h"
#include "platform.h"
#include "render.h"
#include "shell.h"
#include "worst_case.h"

namespace {

int phases;

void Mark(int descriptor, int phase)
{
#ifdef COUNT_WITH_CALLGRIND
    if (descriptor == -1) {
        CALLGRIND_ZERO_STATS;
        CALLGRIND_TOGGLE_COLLECT;
    } else {
        CALLGRIND_TOGGLE_COLLECT;
        char name[24];
        std::snprintf(name, sizeof name, "phase-%d", phase);
        CALLGRIND_DUMP_STATS_AT(name);
    }
#else
    static char bytes[64];
    [[maybe_unused]] const ssize_t failed = write(descriptor, bytes, static_cast<size_t>(phase));
#endif
}

void Measure(const char* name, long ceiling, const std::function<void()>& phase)
{
    const int index = ++phases;
    std::printf("phase %d %ld %s\n", index, ceiling, name);
    std::fflush(stdout);
    Mark(-1, index);
    phase();
    Mark(-2, index);
}

void Tap(Uint8 button)
{
    HandleEvent(ButtonEvent(button, true));
    HandleEvent(ButtonEvent(button, false));
}

bool StartUp()
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) < 0)
        return false;
    screen = SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BITS, VideoModeFlags());
    if (!screen || !LoadArt())
        return false;
    DisplaySpoilt();
    InitStick(0);
    ResetGame();
    srand(1);
    DealFromGenerator();
    PaintFrame();
    RunOneTick();
    return true;
}

// A card that may go onto the one 1 or 3 places before it, dealing until
// there is one.
Sint16 CardThatMoves()
{
    for (;;) {
        for (Sint16 card = 1; card < numOfBadak; ++card)
            for (const Sint16 back : {Sint16{1}, Sint16{3}})
                if (card >= back && MoveAllowed(card, static_cast<Sint16>(card - back)))
                    return card;
        Tap(BUTTON_Y);
        RunOneTick();
    }
}

}  // namespace

int main()
{
    movePause = 0;
    bool started = false;
    Measure("start-up", 8000000, [&started] { started = StartUp(); });
    if (!started) {
        std::fprintf(stderr, "accordion-tick-bench: start-up failed: %s\n", SDL_GetError());
        return EXIT_FAILURE;
    }
    Measure("idle play tick", 20000, RunOneTick);
    Measure("cursor step", 150000, [] {
        HandleEvent(ButtonEvent(BUTTON_LEFT, true));
        RunOneTick();
    });
    HandleEvent(ButtonEvent(BUTTON_LEFT, false));
    Measure("deal", 500000, [] {
        Tap(BUTTON_Y);
        RunOneTick();
    });
    const Sint16 card = CardThatMoves();
    mx = card;
    RunOneTick();
    Measure("selection", 150000, [] {
        Tap(BUTTON_B);
        RunOneTick();
    });
    mx =
        static_cast<Sint16>(MoveAllowed(card, static_cast<Sint16>(card - 1)) ? card - 1 : card - 3);
    RunOneTick();
    Measure("move", 500000, [] {
        Tap(BUTTON_B);
        RunOneTick();
    });
    Measure("take-back", 500000, [] {
        Tap(BUTTON_A);
        RunOneTick();
    });
    // As the Start rule opens it; the rule itself is armed by Init, which
    // would start SDL's timer and sound.
    isMenu = 1;
    ShowFrame();
    PushFrame();
    RunOneTick();
    Measure("idle menu tick", 20000, RunOneTick);
    Tap(BUTTON_DOWN);
    RunOneTick();
    Measure("Option's page opening", 0, [] {
        Tap(BUTTON_SELECT);
        RunOneTick();
    });
    Measure("idle page tick", 20000, RunOneTick);
    isMenu = 0;
    LeaveOption();
    LayWorstCase();
    Measure("worst frame: 52 cards, one selected", 1200000, [] {
        PaintFrame();
        PushFrame();
    });
    ReleaseArt();
    SDL_Quit();
    return EXIT_SUCCESS;
}
