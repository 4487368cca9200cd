// The button flags and the direction vector under the three direction modes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "input.h"
#include "support.h"

namespace {

// One button event: its number, and whether it is a press or a release.
struct Step {
    Uint8 button;
    bool pressed;
};

// The steps are played in order under the given mode, and x and y are the vector expected after
// the last of them. Right and down are positive.
struct DirectionCase {
    const char* name;
    Sint8 mode;
    std::vector<Step> steps;
    Sint8 x, y;
};

class Direction : public ::testing::TestWithParam<DirectionCase> { };

// Calls KeyDown and KeyUp directly, with no event queue and no tick, and checks only the final
// vector. The mode is set first because each event works out the vector under the mode of that
// moment.
TEST_P(Direction, FollowsTheHeldStick)
{
    const DirectionCase& c = GetParam();
    _wayIs = c.mode;
    for (const Step& step : c.steps) {
        if (step.pressed)
            KeyDown(ButtonEvent(step.button, true));
        else
            KeyUp(ButtonEvent(step.button, false));
    }
    EXPECT_EQ(moveX, c.x);
    EXPECT_EQ(moveY, c.y);
}

// These let the table below read as presses and releases.
constexpr bool down = true;
constexpr bool up = false;

// Opposite directions are settled differently by mode: left beats right in mode 0, right beats
// left in mode 1. In mode 2 the components reach 2, and two neighbouring buttons give a direction
// in between: right with up-right is 2, -1. When the winning button is let go, the one still held
// takes over.
INSTANTIATE_TEST_SUITE_P(
    Modes, Direction,
    ::testing::Values(
        DirectionCase{"FourWayRight", 0, {{BUTTON_RIGHT, down}}, 1, 0},
        DirectionCase{
            "FourWayLeftWinsOverRight", 0, {{BUTTON_RIGHT, down}, {BUTTON_LEFT, down}}, -1, 0},
        DirectionCase{"FourWayLeftReleasedLeavesRight",
                      0,
                      {{BUTTON_RIGHT, down}, {BUTTON_LEFT, down}, {BUTTON_LEFT, up}},
                      1,
                      0},
        DirectionCase{"FourWayDiagonalAloneIsNothing", 0, {{BUTTON_UPLEFT, down}}, 0, 0},
        DirectionCase{
            "FourWayDiagonalWithUpIsUp", 0, {{BUTTON_UP, down}, {BUTTON_UPLEFT, down}}, 0, -1},
        DirectionCase{"FourWayDiagonalReleasedRestoresUp",
                      0,
                      {{BUTTON_UP, down}, {BUTTON_UPLEFT, down}, {BUTTON_UPLEFT, up}},
                      0,
                      -1},
        DirectionCase{"FourWayDownWinsOverUp", 0, {{BUTTON_UP, down}, {BUTTON_DOWN, down}}, 0, 1},
        DirectionCase{
            "EightWayRightWinsOverLeft", 1, {{BUTTON_LEFT, down}, {BUTTON_RIGHT, down}}, 1, 0},
        DirectionCase{"EightWayUpLeft", 1, {{BUTTON_UPLEFT, down}}, -1, -1},
        DirectionCase{"EightWayLaterDiagonalWins",
                      1,
                      {{BUTTON_UPLEFT, down}, {BUTTON_DOWNRIGHT, down}},
                      1,
                      1},
        DirectionCase{
            "SixteenWayRightAndUpRight", 2, {{BUTTON_RIGHT, down}, {BUTTON_UPRIGHT, down}}, 2, -1},
        DirectionCase{"SixteenWayRightAlone", 2, {{BUTTON_RIGHT, down}}, 2, 0},
        DirectionCase{"SixteenWayUpLeftAlone", 2, {{BUTTON_UPLEFT, down}}, -2, -2},
        DirectionCase{"SixteenWayFirstPairWins",
                      2,
                      {{BUTTON_RIGHT, down}, {BUTTON_UPRIGHT, down}, {BUTTON_UPLEFT, down}},
                      2,
                      -1},
        DirectionCase{
            "SixteenWayUpAndUpRight", 2, {{BUTTON_UP, down}, {BUTTON_UPRIGHT, down}}, 1, -2},
        DirectionCase{"SixteenWayUpReleasedLeavesUpRight",
                      2,
                      {{BUTTON_UP, down}, {BUTTON_UPRIGHT, down}, {BUTTON_UP, up}},
                      2,
                      -2},
        DirectionCase{"NoModeOnlyClears", 7, {{BUTTON_RIGHT, down}}, 0, 0},
        DirectionCase{"ButtonAboveEighteenRederives", 0, {{BUTTON_RIGHT, down}, {19, down}}, 1, 0}),
    [](const ::testing::TestParamInfo<DirectionCase>& param) {
        return std::string(param.param.name);
    });

class DirectionThroughTheGame : public GameTest, public ::testing::WithParamInterface<Sint8> { };

// Every combination of held stick buttons, pressed in through the event
// handler with the ticks of play between them, and one of them let go again,
// gives the vector that the mode's own functions give.
TEST_P(DirectionThroughTheGame, IsTheModesForEveryCombinationHeld)
{
    const Sint8 mode = GetParam();
    InitStick(mode);
    StartSeeded(2);
    // Releases all eight stick buttons and then zeroes the vector by hand, so that no run starts
    // from what the one before it left.
    const auto atRest = [] {
        for (Uint8 b = BUTTON_UP; b <= BUTTON_UPRIGHT; ++b)
            KeyUp(ButtonEvent(b, false));
        moveX = 0;
        moveY = 0;
    };
    // Bit b of held stands for button b: 5 holds buttons 0 and 2. Counting starts at 1 because
    // buttons[0] is used below and needs at least one button held.
    for (int held = 1; held < 256; ++held) {
        std::vector<Uint8> buttons;
        for (Uint8 b = BUTTON_UP; b <= BUTTON_UPRIGHT; ++b)
            if (held >> b & 1)
                buttons.push_back(b);
        SCOPED_TRACE(testing::Message() << "mode " << int(mode) << ", held " << held);
        atRest();
        // The first run sets the expected values: the same presses given straight to KeyDown, with
        // no tick that could change the vector.
        for (Uint8 b : buttons)
            KeyDown(ButtonEvent(b, true));
        const std::pair<int, int> pressed{moveX, moveY};
        KeyUp(ButtonEvent(buttons[0], false));
        const std::pair<int, int> letGo{moveX, moveY};

        atRest();
        // The second run has a tick after each press. The vector must come out as in the first
        // run, so whatever a tick of play does to it may not last.
        for (Uint8 b : buttons) {
            Press(b);
            RunOneTick();
        }
        EXPECT_EQ((std::pair<int, int>{moveX, moveY}), pressed);
        Release(buttons[0]);
        RunOneTick();
        EXPECT_EQ((std::pair<int, int>{moveX, moveY}), letGo);
        for (Uint8 b : buttons)
            Release(b);
        // Lets the game take in the releases before the next combination begins.
        RunOneTick();
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, DirectionThroughTheGame, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<Sint8>& param) {
                             return std::string(param.param == 0   ? "FourWay"
                                                : param.param == 1 ? "EightWay"
                                                                   : "SixteenWay");
                         });

TEST(Buttons, EachButtonSetsItsOwnFlagAndReleaseClearsIt)
{
    // The position in this table is the button's number, 0 to 18, so the order must follow the
    // button constants.
    Uint8* const flags[BUTTON_COUNT] = {&isUPkey,    &isUPLEFTkey,    &isLEFTkey,  &isDOWNLEFTkey,
                                        &isDOWNkey,  &isDOWNRIGHTkey, &isRIGHTkey, &isUPRIGHTkey,
                                        &isStartKey, &isSelectKey,    &isLkey,     &isRkey,
                                        &isAkey,     &isBkey,         &isXkey,     &isYkey,
                                        &isVolUPkey, &isVolDOWNkey,   &isENTERkey};
    for (Uint8 b = 0; b < BUTTON_COUNT; ++b) {
        KeyDown(ButtonEvent(b, true));
        // All the flags are looked at after each press, so a button that also sets a neighbour's
        // flag is caught.
        for (Uint8 other = 0; other < BUTTON_COUNT; ++other)
            EXPECT_EQ(*flags[other], other == b ? 1 : 0)
                << "button " << int(b) << " flag " << int(other);
        KeyUp(ButtonEvent(b, false));
        EXPECT_EQ(*flags[b], 0) << "button " << int(b);
    }
}

TEST(Buttons, NumbersAboveEighteenChangeNoFlag)
{
    // The counter is an int because a Uint8 is always below 256 and the loop would not end.
    for (int b = 19; b < 256; ++b)
        KeyDown(ButtonEvent(static_cast<Uint8>(b), true));
    const Uint8* flags[] = {&isAkey, &isBkey, &isXkey, &isYkey, &isStartKey, &isENTERkey, &isUPkey};
    for (const Uint8* flag : flags)
        EXPECT_EQ(*flag, 0);
}

// Game code uses up a press by zeroing its flag. Events of other buttons must not bring it back,
// or one press would act twice.
TEST(Buttons, ConsumedFlagStaysClearUntilPressedAgain)
{
    KeyDown(ButtonEvent(BUTTON_B, true));
    isBkey = 0;
    KeyDown(ButtonEvent(BUTTON_RIGHT, true));
    EXPECT_EQ(isBkey, 0);
    KeyUp(ButtonEvent(BUTTON_B, false));
    KeyDown(ButtonEvent(BUTTON_B, true));
    EXPECT_EQ(isBkey, 1);
}

// Unlike a button's flag, the vector is worked out again from the held stick at every event, even
// that of a button off the stick: A brings moveY back to 1 because down is still held.
TEST(Buttons, ClearedComponentComesBackOnTheNextEvent)
{
    _wayIs = 0;
    KeyDown(ButtonEvent(BUTTON_DOWN, true));
    moveY = 0;
    KeyDown(ButtonEvent(BUTTON_A, true));
    EXPECT_EQ(moveY, 1);
}

TEST(Buttons, AllKeyClearKeepsTheStick)
{
    _wayIs = 0;
    for (Uint8 b : {BUTTON_RIGHT, BUTTON_A, BUTTON_B, BUTTON_START, BUTTON_VOLUP, BUTTON_CLICK})
        KeyDown(ButtonEvent(b, true));
    AllKeyClear();
    EXPECT_EQ(isRIGHTkey, 1);
    EXPECT_EQ(moveX, 1);
    EXPECT_EQ(isENTERkey, 1);
    // The flags are unsigned, so the sum is 0 only if each of them is.
    EXPECT_EQ(isAkey + isBkey + isStartKey + isVolUPkey, 0);
}

TEST(Buttons, WaitKeyTakesOnePressAndOneRelease)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    ASSERT_NE(SDL_SetVideoMode(320, 240, 16, 0), nullptr);
    // Set by hand so that the zeroes checked at the end can't be left over from the start. No X
    // event is taken from the queue, so its flag can only have been cleared by WaitKey itself.
    isAkey = 1;
    isXkey = 1;
    // The release of A comes before any press and doesn't end the wait. Y's press is the one that
    // counts, B's falls between it and the release, and Y's release ends the wait with X's press
    // untouched.
    SDL_Event events[] = {ButtonEvent(BUTTON_A, false), ButtonEvent(BUTTON_Y, true),
                          ButtonEvent(BUTTON_B, true), ButtonEvent(BUTTON_Y, false),
                          ButtonEvent(BUTTON_X, true)};
    isBkey = 1;
    for (SDL_Event& e : events)
        SDL_PushEvent(&e);
    WaitKey();
    // The B press after the first press went to KeyUp; the last press is still queued.
    EXPECT_EQ(isBkey, 0);
    EXPECT_EQ(isAkey + isXkey + isYkey, 0);
    SDL_Event left;
    // Finding X at the head of the queue shows that WaitKey took the four events before it and no
    // more.
    ASSERT_EQ(SDL_PollEvent(&left), 1);
    EXPECT_EQ(left.jbutton.button, BUTTON_X);
    SDL_Quit();
}

}  // namespace
