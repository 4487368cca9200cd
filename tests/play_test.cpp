// The real program at play: the event loop on the main thread, the tick on
// SDL's timer thread, and joystick events pushed into the queue the way the
// console delivers them.
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "game.h"
#include "input.h"
#include "menu.h"
#include "render.h"
#include "shell.h"
#include "support.h"

namespace {

void Tap(Uint8 button)
{
    Push(ButtonEvent(button, true));
    Push(ButtonEvent(button, false));
}

int PixelsOf(Uint16 colour, int x0, int y0, int w, int h)
{
    int count = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            count += ScreenPixel(x, y) == colour;
    return count;
}

class Play : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        InitStick(0);
        StartSeeded(21);
    }

    // Plays the player's script on a thread of its own while the game runs.
    void RunGameWith(const std::function<void()>& player)
    {
        StartTicks();
        std::thread thread(player);
        EventLoop();
        thread.join();
        StopTicks();
    }
};

constexpr Uint32 tickAndABit = 160;

TEST_F(Play, AShortGame)
{
    LayRow({"5S", "9D", "2H", "5C"});
    const Card top = deck[numOfDeck - 1];
    RunGameWith([] {
        Tap(BUTTON_B);  // select the 5 of clubs under the cursor
        SDL_Delay(tickAndABit);
        for (int i = 0; i < 3; ++i) {
            Tap(BUTTON_LEFT);
            SDL_Delay(tickAndABit);
        }
        EXPECT_EQ(Locked([] { return mx; }), 0);
        Tap(BUTTON_B);  // onto the 5 of spades, three places away
        SDL_Delay(tickAndABit + _movePause);
        Tap(BUTTON_Y);
        SDL_Delay(tickAndABit);
        Tap(BUTTON_B);
        SDL_Delay(tickAndABit);
        EXPECT_EQ(Locked([] { return setX; }), 0);
        Tap(BUTTON_X);
        SDL_Delay(tickAndABit);
        Push(QuitEvent());
    });

    EXPECT_EQ(numOfCard, 51);
    EXPECT_EQ(numOfBadak, 4);
    EXPECT_EQ(pan[0].suit, CardOf("5C").suit);
    EXPECT_EQ(pan[0].rank, CardOf("5C").rank);
    EXPECT_EQ(pan[3].suit, top.suit);
    EXPECT_EQ(pan[3].rank, top.rank);
    EXPECT_EQ(dumy.suit, CardOf("5S").suit);
    EXPECT_EQ(dumy.rank, CardOf("5S").rank);
    EXPECT_EQ(setX, NO_SELECTION);
    ExpectInvariants();

    // What the last tick put on the screen is the table of this state.
    const std::vector<Uint16> shown = ScreenCopy();
    PaintFrame();
    EXPECT_TRUE(shown == ScreenCopy());
}

TEST_F(Play, TheMenuSteersAndQuitEndsTheGameWithoutAnEvent)
{
    const Uint16 orange = _565(247, 148, 28);
    Sint8 quitChosen = 0;
    RunGameWith([orange, &quitChosen] {
        Tap(BUTTON_START);
        // The event loop takes the press within its 25 ms idle sleep.
        SDL_Delay(40);
        EXPECT_EQ(Locked([] { return isMenu; }), 1);
        EXPECT_GT(Locked([&] { return PixelsOf(orange, 243, 180, 68, 18); }), 0)
            << "the menu shows at once, New Game highlighted";

        Tap(BUTTON_UP);
        SDL_Delay(tickAndABit);
        EXPECT_EQ(Locked([] { return _currMenu; }), MENU_QUIT) << "up from the top wraps";
        EXPECT_EQ(Locked([&] { return PixelsOf(orange, 243, 180, 68, 36); }), 0);
        EXPECT_GT(Locked([&] { return PixelsOf(orange, 243, 216, 68, 18); }), 0);
        Tap(BUTTON_DOWN);
        SDL_Delay(tickAndABit);
        Tap(BUTTON_DOWN);
        SDL_Delay(tickAndABit);
        EXPECT_EQ(Locked([] { return _currMenu; }), MENU_OPTION);
        Tap(BUTTON_B);
        SDL_Delay(tickAndABit);
        EXPECT_EQ(Locked([] { return isMenu; }), 1) << "Option does nothing";

        // New Game from the middle of a game.
        LockGame();
        pan[numOfBadak] = deck[numOfDeck - 1];
        ++numOfBadak;
        --numOfDeck;
        UnlockGame();
        Tap(BUTTON_UP);
        SDL_Delay(tickAndABit);
        Tap(BUTTON_SELECT);
        SDL_Delay(tickAndABit);
        EXPECT_EQ(Locked([] { return isMenu; }), 0);
        EXPECT_EQ(Locked([] { return numOfBadak + 0; }), 4);
        EXPECT_EQ(Locked([] { return numOfDeck + 0; }), 48);

        Tap(BUTTON_START);
        SDL_Delay(20);
        Tap(BUTTON_DOWN);
        SDL_Delay(tickAndABit);
        Tap(BUTTON_DOWN);
        SDL_Delay(tickAndABit);
        Tap(BUTTON_B);  // Quit
        SDL_Delay(2 * tickAndABit);
        quitChosen = Locked([] { return done; });
        if (!quitChosen) {
            Push(QuitEvent());
        }
    });
    EXPECT_EQ(quitChosen, 1);
    const Uint32 ticks = TicksRun();
    SDL_Delay(400);
    EXPECT_EQ(TicksRun(), ticks) << "no tick after Quit";
}

TEST_F(Play, StartTogglesLeaveOneTickEveryHundredMilliseconds)
{
    Uint32 ticks = 0;
    RunGameWith([&ticks] {
        for (int i = 0; i < 20; ++i) {
            Tap(BUTTON_START);
            SDL_Delay(15);
        }
        SDL_Delay(tickAndABit);
        EXPECT_EQ(Locked([] { return isMenu; }), 0);
        const Uint32 before = Locked([] { return TicksRun(); });
        SDL_Delay(2000);
        ticks = Locked([] { return TicksRun(); }) - before;
        Push(QuitEvent());
    });
    EXPECT_GE(ticks, 17u);
    EXPECT_LE(ticks, 22u);
}

TEST_F(Play, TapsShorterThanATickActOnce)
{
    LayRow({"2H", "9D", "5S", "KC", "7D"});
    struct Seen {
        Uint8 row;
        Sint16 cursor, selected;
    };
    const auto now = [] { return Locked([] { return Seen{numOfBadak, mx, setX}; }); };
    const auto quickTap = [](Uint8 button) {
        Push(ButtonEvent(button, true));
        SDL_Delay(10);
        Push(ButtonEvent(button, false));
        SDL_Delay(2 * tickAndABit);
    };
    RunGameWith([&] {
        quickTap(BUTTON_LEFT);
        EXPECT_EQ(now().cursor, 3);
        quickTap(BUTTON_Y);
        EXPECT_EQ(now().row, 6);
        quickTap(BUTTON_B);
        EXPECT_EQ(now().selected, 3);
        quickTap(BUTTON_DOWN);
        EXPECT_EQ(now().cursor, 3) << "down past the last card stays";
        quickTap(BUTTON_LEFT);
        EXPECT_EQ(now().cursor, 2);
        Push(QuitEvent());
    });
    ExpectInvariants();
}

TEST_F(Play, AHeldDirectionRepeatsAtEveryTick)
{
    LayRow({"2H", "3H", "4H", "5H", "6H", "7H", "8H", "9H", "TH", "JH", "QH", "KH"});
    Sint16 after = 0;
    RunGameWith([&after] {
        Push(ButtonEvent(BUTTON_LEFT, true));
        SDL_Delay(550);
        Push(ButtonEvent(BUTTON_LEFT, false));
        SDL_Delay(tickAndABit);
        after = Locked([] { return mx; });
        Push(QuitEvent());
    });
    // Five or six ticks fall in 550 ms; a loaded machine may shift one either way.
    EXPECT_GE(after, 11 - 8);
    EXPECT_LE(after, 11 - 3);
}

}  // namespace
