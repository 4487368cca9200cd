// The shell's rules for the Start and volume buttons, and its event loop.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "game.h"
#include "input.h"
#include "menu.h"
#include "shell.h"
#include "support.h"

namespace {

// Feeds button and key events to the shell and checks what they leave in the game's globals: the
// volume, the menu, the button flags and done. Each test starts from the same seeded table, with
// the volume at 127 and the menu closed. Events arrive by three routes: the press helpers,
// HandleEvent called directly, and SDL's queue drained by EventLoop. Ticks are made by hand where
// a press has to be seen before the next one counts.
class Shell : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        InitStick(0);
        StartSeeded(3);
    }
    // A volume of -1 asks without setting; channel 0 answers for the mixer.
    static int MixerVolume() { return Mix_Volume(0, -1); }
};

TEST_F(Shell, VolumeDownFromTheTopSteadiesAtZero)
{
    std::vector<int> heard;
    for (int i = 0; i < 15; ++i) {
        PressAndRelease(BUTTON_VOLDOWN);
        heard.push_back(_VOLUME);
        EXPECT_EQ(MixerVolume(), _VOLUME);
    }
    // Steps of 10 from 127 reach 7 at the twelfth press. The thirteenth would give -3 and stops at
    // 0, and the last two must stay there.
    EXPECT_EQ(heard, (std::vector<int>{117, 107, 97, 87, 77, 67, 57, 47, 37, 27, 17, 7, 0, 0, 0}));
}

TEST_F(Shell, VolumeUpFromZeroSteadiesAtTheTop)
{
    _VOLUME = 0;
    std::vector<int> heard;
    for (int i = 0; i < 15; ++i) {
        PressAndRelease(BUTTON_VOLUP);
        heard.push_back(_VOLUME);
        EXPECT_EQ(MixerVolume(), _VOLUME);
    }
    // From 0 the steps fall on tens; the thirteenth would make 130 and is held at 127.
    EXPECT_EQ(heard,
              (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 127, 127, 127}));
}

TEST_F(Shell, AnyPressAppliesTheVolumeOfTheHeldButtons)
{
    _VOLUME = 50;
    // The mixer is put out of step with _VOLUME, so the 50 read below can only come from the press
    // of B.
    Mix_Volume(-1, 0);
    PressAndRelease(BUTTON_B);
    EXPECT_EQ(_VOLUME, 50);
    EXPECT_EQ(MixerVolume(), 50) << "every press sets the mixer's volume";

    // Presses act in the order made: the next one after a B waits for the
    // tick that sees it.
    RunOneTick();
    // This press takes 50 to 60, and the B made while it is held takes 60 to 70.
    Press(BUTTON_VOLUP);
    PressAndRelease(BUTTON_B);
    EXPECT_EQ(_VOLUME, 70) << "a held volume button steps again on another press";
    Release(BUTTON_VOLUP);
    RunOneTick();

    Press(BUTTON_VOLUP);
    Press(BUTTON_VOLDOWN);
    // Set after both presses, so that only the neutral press counts. Up first stays at 127 and
    // down gives 117; the other order would end at 127.
    _VOLUME = 127;
    PressAndRelease(NEUTRAL_BUTTON);
    EXPECT_EQ(_VOLUME, 117) << "both held: up to the top, then down";
}

TEST_F(Shell, StartOpensAndClosesTheMenu)
{
    _currMenu = MENU_OPTION;
    Press(BUTTON_START);
    EXPECT_EQ(isMenu, 1);
    Release(BUTTON_START);
    EXPECT_EQ(isMenu, 1) << "a release changes nothing";
    PressAndRelease(BUTTON_START);
    EXPECT_EQ(isMenu, 0);
    EXPECT_EQ(_currMenu, MENU_OPTION) << "the menu reopens on the item highlighted last";
}

TEST_F(Shell, PressesWhileStartIsHeldToggleTheMenuAndLeaveTheVolume)
{
    Press(BUTTON_START);
    ASSERT_EQ(isMenu, 1);
    Press(NEUTRAL_BUTTON);
    EXPECT_EQ(isMenu, 0);
    // With Start held this press only toggles the menu: a volume step would leave 117.
    Press(BUTTON_VOLDOWN);
    EXPECT_EQ(isMenu, 1);
    EXPECT_EQ(_VOLUME, 127);
}

TEST_F(Shell, EventsQueuedBehindAQuitAreStillHandled)
{
    SDL_Event events[] = {ButtonEvent(BUTTON_X, true), SDL_Event{},
                          ButtonEvent(BUTTON_VOLDOWN, true), ButtonEvent(BUTTON_B, true)};
    events[1].type = SDL_QUIT;
    for (SDL_Event& e : events)
        SDL_PushEvent(&e);
    // One call must drain all four events, though the quit comes second.
    EventLoop();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(isXkey, 1);
    EXPECT_EQ(_VOLUME, 117);
    EXPECT_EQ(isBkey, 0) << "the B waits for a tick to see the X";
    // This tick sees the X, which lets the waiting B through.
    TickBegins();
    TickEnds();
    EXPECT_EQ(isBkey, 1);
}

// The loop, idle, ends within its idle wait of the moment a tick sets done:
// measured from that moment, under the lock, not from when the other thread
// was meant to wake, which a busy machine may delay by tens of milliseconds.
TEST_F(Shell, DoneFromTheTickEndsTheLoopWithoutAnEvent)
{
    Uint32 setAt = 0;
    std::thread tick([&setAt] {
        // Gives the loop time to go idle first; no event is pushed to wake it.
        SDL_Delay(100);
        LockGame();
        done = 1;
        setAt = SDL_GetTicks();
        UnlockGame();
    });
    EventLoop();
    // Taken before the join, so that joining is not counted. setAt is read only after it, when the
    // thread has finished writing. The difference is unsigned, so a loop that ended before setAt
    // would give a huge number and fail as well.
    const Uint32 ended = SDL_GetTicks();
    tick.join();
    EXPECT_LT(ended - setAt, 50u) << "the loop went on after done was set";
}

TEST_F(Shell, DesktopKeysStandForTheButtons)
{
    struct KeyCase {
        SDLKey key;
        // Points at the game's own flag, so each check reads its present value.
        const Uint8* flag;
    };
    const KeyCase cases[] = {{SDLK_UP, &isUPkey},
                             {SDLK_KP8, &isUPkey},
                             {SDLK_DOWN, &isDOWNkey},
                             {SDLK_KP2, &isDOWNkey},
                             {SDLK_LEFT, &isLEFTkey},
                             {SDLK_KP4, &isLEFTkey},
                             {SDLK_RIGHT, &isRIGHTkey},
                             {SDLK_KP6, &isRIGHTkey},
                             {SDLK_KP7, &isUPLEFTkey},
                             {SDLK_KP9, &isUPRIGHTkey},
                             {SDLK_KP1, &isDOWNLEFTkey},
                             {SDLK_KP3, &isDOWNRIGHTkey},
                             {SDLK_KP5, &isENTERkey},
                             {SDLK_TAB, &isSelectKey},
                             {SDLK_a, &isAkey},
                             {SDLK_b, &isBkey},
                             {SDLK_SPACE, &isBkey},
                             {SDLK_RETURN, &isBkey},
                             {SDLK_x, &isXkey},
                             {SDLK_BACKSPACE, &isXkey},
                             {SDLK_y, &isYkey},
                             {SDLK_d, &isYkey},
                             {SDLK_l, &isLkey},
                             {SDLK_r, &isRkey},
                             {SDLK_PLUS, &isVolUPkey},
                             {SDLK_EQUALS, &isVolUPkey},
                             {SDLK_KP_PLUS, &isVolUPkey},
                             {SDLK_MINUS, &isVolDOWNkey},
                             {SDLK_KP_MINUS, &isVolDOWNkey}};
    for (const KeyCase& c : cases) {
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = c.key;
        HandleEvent(key);
        EXPECT_EQ(*c.flag, 1) << SDL_GetKeyName(c.key);
        key.type = SDL_KEYUP;
        HandleEvent(key);
        // Without a tick between cases, the next key's press could wait behind this one and its
        // flag still be 0 when checked.
        TickBegins();
        TickEnds();
        EXPECT_EQ(*c.flag, 0) << SDL_GetKeyName(c.key);
    }
    // Escape is known by the menu it opens, not by a flag, and comes after the table so that those
    // keys meet a closed menu.
    SDL_Event escape{};
    escape.type = SDL_KEYDOWN;
    escape.key.keysym.sym = SDLK_ESCAPE;
    HandleEvent(escape);
    EXPECT_EQ(isMenu, 1) << "Escape is Start";

    // The table's volume keys leave _VOLUME at 107, three steps up held at 127 and then two down,
    // so a mixer at 0 would show it being applied.
    Mix_Volume(-1, 0);
    SDL_Event other{};
    other.type = SDL_KEYDOWN;
    other.key.keysym.sym = SDLK_q;
    HandleEvent(other);
    EXPECT_EQ(MixerVolume(), 0) << "a key that stands for no button is no press";
}

}  // namespace
