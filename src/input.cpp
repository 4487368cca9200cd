#include "input.h"

Sint8 moveX;
Sint8 moveY;
Uint8 isAkey;
Uint8 isBkey;
Uint8 isXkey;
Uint8 isYkey;
Uint8 isLkey;
Uint8 isRkey;
Uint8 isStartKey;
Uint8 isSelectKey;
Uint8 isVolUPkey;
Uint8 isVolDOWNkey;
Uint8 isUPLEFTkey;
Uint8 isUPkey;
Uint8 isUPRIGHTkey;
Uint8 isLEFTkey;
Uint8 isRIGHTkey;
Uint8 isDOWNLEFTkey;
Uint8 isDOWNkey;
Uint8 isDOWNRIGHTkey;
Uint8 isENTERkey;

Sint8 _wayIs = 1;

namespace {

Uint8* FlagOf(Uint8 button)
{
    static Uint8* const flags[BUTTON_COUNT] = {
        &isUPkey,        &isUPLEFTkey, &isLEFTkey,    &isDOWNLEFTkey, &isDOWNkey,
        &isDOWNRIGHTkey, &isRIGHTkey,  &isUPRIGHTkey, &isStartKey,    &isSelectKey,
        &isLkey,         &isRkey,      &isAkey,       &isBkey,        &isXkey,
        &isYkey,         &isVolUPkey,  &isVolDOWNkey, &isENTERkey,
    };
    return button < BUTTON_COUNT ? flags[button] : nullptr;
}

void RunDirectionMode()
{
    switch (_wayIs) {
    case 0:
        KeyDown4();
        break;
    case 1:
        KeyDown8();
        break;
    case 2:
        KeyDown16();
        break;
    default:
        break;
    }
}

// The buttons whose flags the tick reads and consumes.
bool TickReads(Uint8 button)
{
    return button <= BUTTON_UPRIGHT || button == BUTTON_SELECT || button == BUTTON_B ||
           button == BUTTON_X || button == BUTTON_Y;
}

Uint32 ticksBegun;
Uint32 pressedAtTick[BUTTON_COUNT];
bool releaseHeld[BUTTON_COUNT];

}  // namespace

void InitStick(Sint8 way)
{
    SDL_JoystickOpen(0);
    _wayIs = way;
}

void KeyDown(SDL_Event event)
{
    if (Uint8* flag = FlagOf(event.jbutton.button))
        *flag = 1;
    RunDirectionMode();
}

void KeyUp(SDL_Event event)
{
    const Uint8 button = event.jbutton.button;
    if (Uint8* flag = FlagOf(button)) {
        *flag = 0;
        switch (button) {
        case BUTTON_LEFT:
        case BUTTON_RIGHT:
            moveX = 0;
            break;
        case BUTTON_UP:
        case BUTTON_DOWN:
            moveY = 0;
            break;
        case BUTTON_UPLEFT:
        case BUTTON_DOWNLEFT:
        case BUTTON_DOWNRIGHT:
        case BUTTON_UPRIGHT:
            moveY = 0;
            moveX = 0;
            break;
        default:
            break;
        }
    }
    RunDirectionMode();
}

void KeyDown4()
{
    // Left after right and down after up: left wins over right, down over up.
    if (isRIGHTkey)
        moveX = 1;
    if (isLEFTkey)
        moveX = -1;
    if (isUPkey)
        moveY = -1;
    if (isDOWNkey)
        moveY = 1;
}

// The 8-way mode, as designed: the game opens the stick in the 4-way mode and
// never changes it, so only the tests run this.
void KeyDown8()
{
    if (isLEFTkey)
        moveX = -1;
    if (isRIGHTkey)
        moveX = 1;
    if (isUPkey)
        moveY = -1;
    if (isDOWNkey)
        moveY = 1;
    if (isUPLEFTkey) {
        moveX = -1;
        moveY = -1;
    }
    if (isDOWNLEFTkey) {
        moveX = -1;
        moveY = 1;
    }
    if (isUPRIGHTkey) {
        moveX = 1;
        moveY = -1;
    }
    if (isDOWNRIGHTkey) {
        moveX = 1;
        moveY = 1;
    }
}

// The 16-way mode, as designed; like the 8-way mode, the game never selects it.
// The cursor would not follow its steps of 2.
void KeyDown16()
{
    struct Between {
        const Uint8& straight;
        const Uint8& diagonal;
        Sint8 x;
        Sint8 y;
    };
    const Between between[] = {
        {isRIGHTkey, isUPRIGHTkey, 2, -1}, {isRIGHTkey, isDOWNRIGHTkey, 2, 1},
        {isLEFTkey, isUPLEFTkey, -2, -1},  {isLEFTkey, isDOWNLEFTkey, -2, 1},
        {isUPkey, isUPLEFTkey, -1, -2},    {isUPkey, isUPRIGHTkey, 1, -2},
        {isDOWNkey, isDOWNLEFTkey, -1, 2}, {isDOWNkey, isDOWNRIGHTkey, 1, 2},
    };
    for (const Between& b : between) {
        if (b.straight && b.diagonal) {
            moveX = b.x;
            moveY = b.y;
            return;
        }
    }
    if (isRIGHTkey)
        moveX = 2;
    if (isLEFTkey)
        moveX = -2;
    if (isUPkey)
        moveY = -2;
    if (isDOWNkey)
        moveY = 2;
    if (isUPLEFTkey) {
        moveX = -2;
        moveY = -2;
    }
    if (isUPRIGHTkey) {
        moveX = 2;
        moveY = -2;
    }
    if (isDOWNLEFTkey) {
        moveX = -2;
        moveY = 2;
    }
    if (isDOWNRIGHTkey) {
        moveX = 2;
        moveY = 2;
    }
}

// As designed, for WaitKey; the game never calls either.
void AllKeyClear()
{
    isAkey = 0;
    isBkey = 0;
    isXkey = 0;
    isYkey = 0;
    isLkey = 0;
    isRkey = 0;
    isStartKey = 0;
    isSelectKey = 0;
    isVolUPkey = 0;
    isVolDOWNkey = 0;
}

// Waits for a press and its release, as designed; the game never calls it.
void WaitKey()
{
    SDL_Event event;
    for (;;) {
        if (SDL_PollEvent(&event) && event.type == SDL_JOYBUTTONDOWN)
            break;
    }
    for (;;) {
        if (!SDL_PollEvent(&event))
            continue;
        KeyUp(event);
        if (event.type == SDL_JOYBUTTONUP)
            break;
    }
    AllKeyClear();
}

void PressButton(const SDL_Event& event)
{
    const Uint8 button = event.jbutton.button;
    if (button < BUTTON_COUNT) {
        pressedAtTick[button] = ticksBegun;
        releaseHeld[button] = false;
    }
    KeyDown(event);
}

void ReleaseButton(const SDL_Event& event)
{
    const Uint8 button = event.jbutton.button;
    if (button < BUTTON_COUNT && TickReads(button) && pressedAtTick[button] == ticksBegun) {
        releaseHeld[button] = true;
        return;
    }
    KeyUp(event);
}

void TickBegins()
{
    ++ticksBegun;
}

void TickEnds()
{
    // A tick begun after the press has now had its chance to act on it.
    for (Uint8 button = 0; button < BUTTON_COUNT; ++button) {
        if (releaseHeld[button] && pressedAtTick[button] != ticksBegun) {
            releaseHeld[button] = false;
            SDL_Event release{};
            release.type = SDL_JOYBUTTONUP;
            release.jbutton.button = button;
            KeyUp(release);
        }
    }
}
