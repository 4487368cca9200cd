// A game nobody touches pushes nothing: a frame goes to the display only when
// the state it is painted from changed, or when the window may have lost it.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "game.h"
#include "input.h"
#include "render.h"
#include "shell.h"
#include "support.h"

namespace {

SDL_Event EventOfType(Uint8 type)
{
    SDL_Event event{};
    event.type = type;
    return event;
}

class Idle : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        InitStick(0);
        StartSeeded(8);
        LayRow({"5S", "9D", "2H", "5C"});
        movePause = 0;
    }
};

struct Step {
    const char* what;
    std::function<void()> act;  // on the main thread, before the tick
    Uint32 pushedAtOnce;        // pushes while acting
    Uint32 pushedByTick;        // pushes by the one tick after it
};

TEST_F(Idle, OnlyFramesThatChangedArePushedAndAtTheirOwnTick)
{
    const Step steps[] = {
        {"the first frame", [] {}, 0, 1},
        {"nothing", [] {}, 0, 0},
        {"left held: the cursor onto the 2H", [] { Press(BUTTON_LEFT); }, 0, 1},
        {"left held: onto the 9D", [] {}, 0, 1},
        {"left held: onto the 5S", [] {}, 0, 1},
        {"left held at the start of the row", [] {}, 0, 0},
        {"left released", [] { Release(BUTTON_LEFT); }, 0, 0},
        {"B selects the 5S", [] { PressAndRelease(BUTTON_B); }, 0, 1},
        {"B on the selected card itself", [] { PressAndRelease(BUTTON_B); }, 0, 0},
        {"X drops the selection", [] { PressAndRelease(BUTTON_X); }, 0, 1},
        {"X with nothing selected", [] { PressAndRelease(BUTTON_X); }, 0, 0},
        {"the window uncovered", [] { HandleEvent(EventOfType(SDL_VIDEOEXPOSE)); }, 0, 1},
        {"the window minimised or restored", [] { HandleEvent(EventOfType(SDL_ACTIVEEVENT)); }, 0,
         1},
        {"the window resized", [] { HandleEvent(EventOfType(SDL_VIDEORESIZE)); }, 0, 1},
        {"nothing after the window's events", [] {}, 0, 0},
        {"B selects the 5C",
         [] {
             mx = 3;
             PressAndRelease(BUTTON_B);
         },
         0, 1},
        // The move pushes its frame during the tick; the tick's own frame
        // after it is the same one.
        {"B moves the 5C onto the 5S",
         [] {
             mx = 0;
             PressAndRelease(BUTTON_B);
         },
         0, 1},
        {"Start opens the menu, shown at once", [] { PressAndRelease(BUTTON_START); }, 1, 0},
        {"down in the menu", [] { PressAndRelease(BUTTON_DOWN); }, 0, 1},
        {"Select on Option opens its page", [] { PressAndRelease(BUTTON_SELECT); }, 0, 1},
        {"nothing on the page", [] {}, 0, 0},
        {"X goes back to the menu", [] { PressAndRelease(BUTTON_X); }, 0, 1},
        {"up in the menu", [] { PressAndRelease(BUTTON_UP); }, 0, 1},
        {"New Game", [] { PressAndRelease(BUTTON_B); }, 0, 1},
        {"nothing after New Game", [] {}, 0, 0},
        {"Start opens the menu again", [] { PressAndRelease(BUTTON_START); }, 1, 0},
        // Closing the menu starts a series of ticks of its own; stopping it
        // keeps these ticks one at a time.
        {"Start closes the menu; the next tick shows the table",
         [] {
             PressAndRelease(BUTTON_START);
             StopTicks();
         },
         0, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const Uint32 before = ScreensPushed();
        step.act();
        const Uint32 acted = ScreensPushed();
        EXPECT_EQ(acted - before, step.pushedAtOnce);
        RunOneTick();
        EXPECT_EQ(ScreensPushed() - acted, step.pushedByTick);
    }
    EXPECT_EQ(numOfCard, 52) << "New Game dealt afresh";

    // A minute of nobody playing.
    const Uint32 idle = ScreensPushed();
    for (int i = 0; i < 600; ++i)
        RunOneTick();
    EXPECT_EQ(ScreensPushed(), idle);
}

// The real event loop and timer thread: a window's event in SDL's queue
// reaches the next tick, which pushes the unchanged frame once.
TEST_F(Idle, AnIdleLoopPushesAgainOnlyAfterTheWindowWasExposed)
{
    const auto pushed = [] { return Locked([] { return ScreensPushed(); }); };
    const auto settled = [&pushed](Uint32 count) {
        for (int waited = 0; pushed() < count && waited < 2000; waited += 10)
            SDL_Delay(10);
        return pushed();
    };
    Uint32 first = 0, idle = 0, exposed = 0, after = 0;
    StartTicks();
    std::thread player([&] {
        first = settled(1);
        SDL_Delay(500);
        idle = pushed();
        Push(EventOfType(SDL_VIDEOEXPOSE));
        exposed = settled(idle + 1);
        SDL_Delay(500);
        after = pushed();
        Push(QuitEvent());
    });
    EventLoop();
    player.join();
    StopTicks();
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(idle, 1u) << "five idle ticks push nothing";
    EXPECT_EQ(exposed, 2u);
    EXPECT_EQ(after, 2u);
}

}  // namespace
