// Input the console never sends, or sends all at once: every button number,
// other joysticks, every event type, floods, quits at awkward moments and
// many buttons held together. BadInputLoop runs the real event loop and timer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "game.h"
#include "input.h"
#include "menu.h"
#include "render.h"
#include "shell.h"
#include "support.h"

namespace {

Uint8* const flags[BUTTON_COUNT] = {
    &isUPkey,        &isUPLEFTkey, &isLEFTkey,    &isDOWNLEFTkey, &isDOWNkey,
    &isDOWNRIGHTkey, &isRIGHTkey,  &isUPRIGHTkey, &isStartKey,    &isSelectKey,
    &isLkey,         &isRkey,      &isAkey,       &isBkey,        &isXkey,
    &isYkey,         &isVolUPkey,  &isVolDOWNkey, &isENTERkey,
};

std::vector<int> Flags()
{
    std::vector<int> held;
    for (Uint8* flag : flags)
        held.push_back(*flag);
    held.push_back(moveX);
    held.push_back(moveY);
    return held;
}

// Everything an event can change: the flags, the vector, the shell and the game.
std::vector<int> Everything()
{
    std::vector<int> all = Flags();
    for (int value : {int(done), int(isMenu), int(_currMenu), int(_VOLUME), int(numOfBadak),
                      int(numOfDeck), int(numOfCard), int(setX), int(mx), int(isBack)})
        all.push_back(value);
    return all;
}

class BadInput : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        InitStick(0);
        StartSeeded(5);
    }
};

TEST_F(BadInput, EveryButtonNumberInEveryDirectionMode)
{
    for (Sint8 way : {Sint8{0}, Sint8{1}, Sint8{2}}) {
        _wayIs = way;
        for (int b = 0; b < 256; ++b) {
            const Uint8 button = static_cast<Uint8>(b);
            SCOPED_TRACE(testing::Message() << "way " << int(way) << ", button " << b);
            std::vector<int> expected = Flags();
            Press(button);
            if (b < BUTTON_COUNT) {
                EXPECT_EQ(*flags[b], 1);
            } else {
                EXPECT_EQ(Flags(), expected) << "no flag, and the vector derived alike";
            }
            RunOneTick();
            Release(button);
            RunOneTick();
            StopTicks();
            ExpectInvariants();
        }
        for (Uint8* flag : flags)
            EXPECT_EQ(*flag, 0);
    }
}

TEST_F(BadInput, AnotherJoystickCountsAsTheConsole)
{
    // The joystick index is not examined; only joystick 0 is ever opened.
    for (Uint8 which : {Uint8{1}, Uint8{2}, Uint8{255}}) {
        SDL_Event press = ButtonEvent(BUTTON_LEFT, true);
        press.jbutton.which = which;
        const Sint16 before = mx;
        HandleEvent(press);
        EXPECT_EQ(isLEFTkey, 1);
        RunOneTick();
        EXPECT_EQ(mx, before - 1);
        SDL_Event release = ButtonEvent(BUTTON_LEFT, false);
        release.jbutton.which = which;
        HandleEvent(release);
        EXPECT_EQ(isLEFTkey, 0);
        EXPECT_EQ(moveX, 0);
    }
}

// An event of the type with every other byte a pattern; the key of a keyboard
// event is one that stands for no button, and a window manager event points
// at a message, as SDL only ever sends those.
SDL_Event Garbage(Uint8 type)
{
    alignas(64) static unsigned char message[4096];
    SDL_Event event;
    std::memset(&event, 0xA5, sizeof event);
    event.type = type;
    if (type == SDL_KEYDOWN || type == SDL_KEYUP)
        event.key.keysym.sym = SDLK_F12;
    if (type == SDL_SYSWMEVENT)
        event.syswm.msg = reinterpret_cast<SDL_SysWMmsg*>(message);
    return event;
}

TEST_F(BadInput, EveryOtherEventTypeChangesNothing)
{
    for (int type = 0; type < SDL_NUMEVENTS; ++type) {
        if (type == SDL_JOYBUTTONDOWN || type == SDL_JOYBUTTONUP || type == SDL_QUIT)
            continue;
        SCOPED_TRACE(testing::Message() << "event type " << type);
        const std::vector<int> before = Everything();
        HandleEvent(Garbage(static_cast<Uint8>(type)));
        EXPECT_EQ(Everything(), before);
    }
}

class BadInputLoop : public BadInput {
protected:
    // Runs the game as main does while the player's thread acts.
    void RunGameWith(const std::function<void()>& player)
    {
        StartTicks();
        std::thread thread(player);
        EventLoop();
        thread.join();
    }

    // The end as main has it: no tick after StopTicks, and nothing drawn
    // once the art is released.
    void EndAndRelease()
    {
        StopTicks();
        ReleaseArt();
        EXPECT_EQ(menu, nullptr);
        EXPECT_EQ(image, nullptr);
        const Uint32 ticks = TicksRun();
        const std::vector<Uint16> shown = ScreenCopy();
        SDL_Delay(350);
        EXPECT_EQ(TicksRun(), ticks);
        EXPECT_TRUE(ScreenCopy() == shown);
        ExpectInvariants();
    }
};

TEST_F(BadInputLoop, EveryEventTypeThroughTheQueue)
{
    RunGameWith([] {
        for (int type = 0; type < SDL_NUMEVENTS; ++type) {
            if (type != SDL_QUIT)
                Push(Garbage(static_cast<Uint8>(type)));
        }
        // Quit only once the loop has handled every one of them.
        Settle();
        Push(QuitEvent());
    });
    EXPECT_EQ(done, 1);
    for (Uint8* flag : flags)
        EXPECT_EQ(*flag, 0) << "the pattern's button number 165 has no flag";
    EndAndRelease();
}

TEST_F(BadInputLoop, AFloodOfAHundredThousandEvents)
{
    int handled = 0;
    const Uint32 begun = SDL_GetTicks();
    RunGameWith([&handled] {
        std::mt19937 random(7);
        for (int i = 0; i < 100000; ++i) {
            // Start is left out: each press of it starts the tick timer
            // afresh, so a flood of them would hold every tick off.
            const Uint8 button = static_cast<Uint8>(random() % 23);
            SDL_Event event = ButtonEvent(button == BUTTON_START ? 23 : button, random() % 2);
            event.jbutton.which = static_cast<Uint8>(random() % 3);
            // A full queue refuses the event; the player keeps pressing
            // unless the menu's Quit has ended the game meanwhile.
            while (SDL_PushEvent(&event) < 0) {
                if (Locked([] { return done; }))
                    return;
                SDL_Delay(0);
            }
            ++handled;
        }
        SDL_Event quit = QuitEvent();
        while (SDL_PushEvent(&quit) < 0 && !Locked([] { return done; }))
            SDL_Delay(1);
    });
    EXPECT_EQ(done, 1);
    EXPECT_EQ(handled, 100000);
    // Moves pause the ticks for 300 ms each; the event loop never holds them off.
    const Uint32 elapsed = SDL_GetTicks() - begun;
    std::printf("%d events in %u ms, %u ticks meanwhile\n", handled, elapsed, TicksRun());
    EXPECT_GE(TicksRun(), elapsed / 100 / 2);
    EndAndRelease();
}

TEST_F(BadInputLoop, QuitWhileTheMenuIsOpen)
{
    RunGameWith([] {
        Push(ButtonEvent(BUTTON_START, true));
        Push(ButtonEvent(BUTTON_START, false));
        // Quit once a tick has opened the menu.
        EXPECT_TRUE(WaitFor([] { return isMenu == 1; })) << "the menu never opened";
        Push(QuitEvent());
    });
    EXPECT_EQ(isMenu, 1);
    EndAndRelease();
}

TEST_F(BadInputLoop, QuitDuringTheMovePause)
{
    LayRow({"5S", "9D", "2H", "5C"});
    setX = 0;  // the five of spades, three places left of the cursor
    Uint32 seenAt = 0;
    RunGameWith([&seenAt] {
        Push(ButtonEvent(BUTTON_B, true));
        Push(ButtonEvent(BUTTON_B, false));
        // The pause lets go of the lock: the move can be seen while it lasts.
        while (Locked([] { return numOfCard; }) == 52)
            SDL_Delay(1);
        seenAt = SDL_GetTicks();
        Push(QuitEvent());
    });
    EXPECT_LT(SDL_GetTicks() - seenAt, movePause) << "the loop ended within the pause";
    StopTicks();
    // The paused tick finished its frame before StopTicks returned.
    const std::vector<Uint16> shown = ScreenCopy();
    PaintFrame();
    EXPECT_TRUE(ScreenCopy() == shown);
    EXPECT_EQ(numOfBadak, 3);
    EXPECT_EQ(mx, 2) << "the cursor was brought back onto the row";
    EndAndRelease();
}

TEST_F(BadInputLoop, QuitWithStartPressesQueuedBehindIt)
{
    RunGameWith([] {
        // Once the first tick has run, as a player's presses come.
        AfterTicks(1);
        Push(QuitEvent());
        for (int i = 0; i < 3; ++i) {
            Push(ButtonEvent(BUTTON_START, true));
            Push(ButtonEvent(BUTTON_START, false));
        }
    });
    EXPECT_EQ(isMenu, 1) << "the three presses behind the quit were handled";
    EndAndRelease();
}

TEST_F(BadInput, AFloodPastTheQueueHandsTheOldestOn)
{
    // X goes through and waits for a tick to see it; the Y behind it waits,
    // and taps of Left fill the 64 places behind the Y.
    Press(BUTTON_X);
    Press(BUTTON_Y);
    for (int i = 0; i < 31; ++i)
        PressAndRelease(BUTTON_LEFT);
    Press(NEUTRAL_BUTTON);
    EXPECT_EQ(isYkey, 0) << "the queue holds 64";
    Release(NEUTRAL_BUTTON);
    EXPECT_EQ(isYkey, 1) << "one more, and the oldest goes through as it is";
    for (int tick = 0; tick < 40; ++tick)
        RunOneTick();
    EXPECT_EQ(numOfBadak, 5) << "the Y dealt";
    EXPECT_EQ(mx, 0) << "every Left moved";
    ExpectInvariants();
}

TEST_F(BadInput, StartHeldMakesEveryPressToggleTheMenu)
{
    const Sint8 volume = _VOLUME;
    Press(BUTTON_START);
    ASSERT_EQ(isMenu, 1);
    for (int b = 0; b < 256; ++b) {
        if (b == BUTTON_START)
            continue;
        SCOPED_TRACE(testing::Message() << "button " << b);
        const Uint8 wasMenu = isMenu;
        Press(static_cast<Uint8>(b));
        EXPECT_NE(isMenu, wasMenu);
        Release(static_cast<Uint8>(b));
        EXPECT_EQ(isMenu, !wasMenu) << "a release changes nothing";
        EXPECT_EQ(_VOLUME, volume) << "no volume step while Start is held";
        StopTicks();
        // A tick sees the press, so that the next one need not wait for it.
        TickBegins();
        TickEnds();
    }
    Release(BUTTON_START);
    RunOneTick();
    ExpectInvariants();
}

TEST_F(BadInput, AllTenActionButtonsHeldAtOnce)
{
    // R from the cursor on the fourth card: round the row to the third.
    constexpr Sint16 HINTED = 2;
    const Uint8 buttons[] = {BUTTON_A, BUTTON_B,     BUTTON_X,      BUTTON_Y,     BUTTON_L,
                             BUTTON_R, BUTTON_START, BUTTON_SELECT, BUTTON_VOLUP, BUTTON_VOLDOWN};
    std::vector<int> menuAfter;
    for (Uint8 button : buttons) {
        Press(button);
        menuAfter.push_back(isMenu);
    }
    EXPECT_EQ(menuAfter, std::vector<int>(10, 0))
        << "A, which waits for a tick; the rest wait for it, Start too";
    EXPECT_EQ(isAkey + isBkey + isXkey + isYkey + isRkey + isStartKey, 1);

    // One press of the tick's buttons a tick, in the order made: A finds
    // nothing to take back, B selects, X drops the selection, Y deals, R goes
    // to the next card that can move. Start then opens the menu, and Select,
    // volume up and volume down, each pressed while Start is held, toggle it.
    struct Seen {
        Sint16 selected;
        Uint8 row;
        Sint16 cursor;
        bool operator==(const Seen& o) const
        {
            return selected == o.selected && row == o.row && cursor == o.cursor;
        }
    };
    std::vector<Seen> seen;
    for (int tick = 0; tick < 6; ++tick) {
        RunOneTick();
        StopTicks();
        seen.push_back({setX, numOfBadak, mx});
    }
    const Sint16 none = NO_SELECTION;
    EXPECT_TRUE(seen == (std::vector<Seen>{{none, 4, 3},
                                           {3, 4, 3},
                                           {none, 4, 3},
                                           {none, 5, 3},
                                           {none, 5, HINTED},
                                           {none, 5, HINTED}}));
    EXPECT_TRUE(CanMove(HINTED));
    EXPECT_EQ(isMenu, 0) << "four toggles";
    EXPECT_EQ(_VOLUME, 127);
    EXPECT_EQ(isAkey + isYkey + isBkey + isXkey + isRkey, 0) << "the five presses are consumed";
    EXPECT_EQ(isLkey + isStartKey + isSelectKey + isVolUPkey + isVolDOWNkey, 5);
    RunOneTick();
    EXPECT_EQ(numOfBadak, 5) << "a held Y deals once, a held A takes back nothing more";
    EXPECT_EQ(mx, HINTED) << "a held R hints once";
    for (Uint8 button : buttons)
        Release(button);
    RunOneTick();
    for (Uint8* flag : flags)
        EXPECT_EQ(*flag, 0);
    ExpectInvariants();
}

}  // namespace
