/*
 * Plays a seeded random game and tests each tick's screen in two ways. The display vector stands
 * for what a player would see: during a tick it changes only where a rectangle was pushed, so a
 * pixel painted but not pushed shows up as a difference. The screen is then painted whole and
 * compared with what the tick had left. PlayComparingFrames works on the game's global state, runs
 * the ticks itself and stops at the first fault.
 */
#include "frame_check.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "game.h"
#include "input.h"
#include "layout.h"
#include "menu.h"
#include "option.h"
#include "render.h"
#include "shell.h"

namespace {

std::vector<Uint16> Pixels()
{
    std::vector<Uint16> pixels(static_cast<size_t>(SCREEN_WIDTH * SCREEN_HEIGHT));
    SDL_LockSurface(screen);
    // Copied row by row because a surface's pitch may be longer than its visible row.
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        std::memcpy(pixels.data() + y * SCREEN_WIDTH,
                    static_cast<const Uint8*>(screen->pixels) + y * screen->pitch,
                    SCREEN_WIDTH * sizeof(Uint16));
    SDL_UnlockSurface(screen);
    return pixels;
}

std::string FirstDifference(const std::vector<Uint16>& want, const std::vector<Uint16>& got)
{
    // The index is turned back into a position: at a width of 320, index 645 is (5, 2).
    for (size_t at = 0; at < want.size(); ++at)
        if (want[at] != got[at])
            return "(" + std::to_string(at % SCREEN_WIDTH) + ", " +
                   std::to_string(at / SCREEN_WIDTH) + ")";
    return "";
}

// What the display shows: every pushed rectangle, copied from the screen.
void Show(std::vector<Uint16>& display, const std::vector<Uint16>& shown)
{
    for (const SDL_Rect& rect : TakeRectsPushed())
        for (int y = rect.y; y < rect.y + rect.h; ++y)
            std::memcpy(display.data() + y * SCREEN_WIDTH + rect.x,
                        shown.data() + y * SCREEN_WIDTH + rect.x, rect.w * sizeof(Uint16));
}

// The buttons a player presses in a tick; Start, which arms SDL's timer, is
// stood in for by OpenOrCloseMenu.
constexpr Uint8 BUTTONS[] = {BUTTON_LEFT,      BUTTON_RIGHT, BUTTON_UP, BUTTON_DOWN,  BUTTON_UPLEFT,
                             BUTTON_DOWNRIGHT, BUTTON_B,     BUTTON_B,  BUTTON_X,     BUTTON_Y,
                             BUTTON_Y,         BUTTON_A,     BUTTON_R,  BUTTON_SELECT};

// As the Start rule does it, without arming the timer.
void OpenOrCloseMenu()
{
    if (!isMenu) {
        isMenu = 1;
    } else {
        isMenu = 0;
        LeaveOption();
    }
    ShowFrame();
    PushFrame();
}

}  // namespace

std::string PlayComparingFrames(unsigned seed, int ticks)
{
    std::mt19937 random(seed);
    // The standard fixes mt19937's sequence, and a plain modulo keeps the draws equal on every
    // build, which the library's distributions do not promise.
    const auto draw = [&random](unsigned count) { return static_cast<unsigned>(random() % count); };
    const Uint32 pause = movePause;
    movePause = 0;
    isMenu = 0;
    LeaveOption();
    ResetGame();
    srand(seed);
    DealFromGenerator();
    PaintFrame();
    PushFrame();
    std::vector<Uint16> display = Pixels();
    TakeRectsPushed();
    bool held[BUTTON_COUNT] = {};
    std::string fault;
    for (int tick = 0; tick < ticks && fault.empty(); ++tick) {
        if (draw(40) == 0)
            OpenOrCloseMenu();
        for (unsigned presses = draw(3); presses > 0; --presses) {
            // sizeof serves as the count because an entry is one byte. B and Y are listed twice
            // and so come up twice as often.
            const Uint8 button = BUTTONS[draw(sizeof BUTTONS)];
            held[button] = !held[button];
            HandleEvent(ButtonEvent(button, held[button]));
        }
        RunOneTick();
        // Quit from the menu paints nothing and ends nothing here.
        done = 0;
        // Taken before the repaint below, which draws over the same surface.
        const std::vector<Uint16> painted = Pixels();
        Show(display, painted);
        const std::string unpushed = FirstDifference(painted, display);
        if (isMenu && isOption)
            ShowOption();
        else
            PaintFrame();
        const std::string repainted = FirstDifference(Pixels(), painted);
        if (!repainted.empty())
            fault = "tick " + std::to_string(tick) +
                    ": the frame differs from a whole repaint at " + repainted;
        else if (!unpushed.empty())
            fault = "tick " + std::to_string(tick) + ": a change was not pushed, at " + unpushed;
        // The whole repaint is no part of the next tick, so display is brought level with the
        // screen and the rectangles so far are dropped.
        PushFrame();
        display = Pixels();
        TakeRectsPushed();
    }
    // Runs after a fault too, so that no button stays down for whatever plays next.
    for (Uint8 button = 0; button < BUTTON_COUNT; ++button)
        if (held[button])
            HandleEvent(ButtonEvent(button, false));
    movePause = pause;
    return fault.empty() ? "" : "seed " + std::to_string(seed) + ", " + fault;
}
