#include "input.h"

#include "shared.h"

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

// The buttons the tick acts on. A press of one of them reaches the flags only
// when no other press of them is waiting for a tick, so that a tick sees at
// most one press and presses act one after another, in the order made, each
// in the state the presses before it left. A button given an action in the
// tick is one more entry here.
constexpr Uint8 TICK_BUTTONS[] = {
    BUTTON_UP,        BUTTON_UPLEFT, BUTTON_LEFT,    BUTTON_DOWNLEFT, BUTTON_DOWN,
    BUTTON_DOWNRIGHT, BUTTON_RIGHT,  BUTTON_UPRIGHT, BUTTON_SELECT,   BUTTON_A,
    BUTTON_B,         BUTTON_X,      BUTTON_Y,       BUTTON_R,
};
// What the menu and Option's page act on besides the stick.
constexpr Uint8 MENU_BUTTONS[] = {BUTTON_B, BUTTON_SELECT, BUTTON_X};

bool IsTickButton(Uint8 button)
{
    for (Uint8 b : TICK_BUTTONS)
        if (b == button)
            return true;
    return false;
}

bool IsStick(int button)
{
    return button >= BUTTON_UP && button <= BUTTON_UPRIGHT;
}

// A press or release, waiting for its turn.
struct Waiting {
    Uint8 button;
    bool pressed;
};
// More than a player can press in the ticks it takes to work off.
constexpr int MOST_WAITING = 64;
Waiting waiting[MOST_WAITING];
int waitingCount;

// The press of a tick button handed on that no tick has begun after yet, and
// the press the running tick sees. HELD_OVER stands for the buttons still
// held when the menu closed, which act at the first tick of play.
constexpr int NO_PRESS = -1;
constexpr int HELD_OVER = BUTTON_COUNT;
int unseenPress = NO_PRESS;
int tickPress = NO_PRESS;
bool tickRunning;
// Whether that press of the stick turned it to a new vertical direction,
// which steps the menu: the direction as the last hand-on here left it, and
// not as the menu's step cleared it, is what the press turned it from.
bool unseenStep;
bool tickStep;
Sint8 derivedMoveY;

// The shell's rules for a press: the Start rule, or the volume rule.
void (*pressRule)();

// While the menu is open a tick acts only on the press it sees: a B, Select
// or X still held from before, and a direction that no press of the stick has
// just turned to, are hidden from it and given back after it. So a direction
// steps the menu and the page once per press, never because another button
// was pressed or released, and a button held when the menu closes acts in
// play. A flag or a direction that no hand-on here set counts as the tick's
// own press.
bool menuTick;
bool handedOn[BUTTON_COUNT];
bool hidden[BUTTON_COUNT];
bool stickHandedOn;
bool directionHidden;
Sint8 hiddenMoveY;

// Buttons pressed in the menu and still held when it closes act at the first
// tick of play, as they always have; nothing pressed after them reaches that
// tick with them.
void HoldOver()
{
    for (Uint8 button : TICK_BUTTONS)
        if (!IsStick(button) && *FlagOf(button))
            unseenPress = HELD_OVER;
}

// A press that opens or closes the menu acts only once the presses before it
// have acted where they were made; the other buttons never wait for a tick.
bool MayGo(const Waiting& w)
{
    if (!IsTickButton(w.button)) {
        const bool startRule = w.pressed && (w.button == BUTTON_START || isStartKey);
        return !startRule || unseenPress == NO_PRESS;
    }
    if (tickRunning)
        return false;
    return w.pressed ? unseenPress == NO_PRESS : unseenPress != w.button;
}

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

void HandOn(const Waiting& w)
{
    if (IsStick(w.button))
        stickHandedOn = true;
    const Sint8 movedFrom = derivedMoveY;
    if (!w.pressed) {
        KeyUp(ButtonEvent(w.button, false));
        derivedMoveY = moveY;
        return;
    }
    KeyDown(ButtonEvent(w.button, true));
    derivedMoveY = moveY;
    if (IsTickButton(w.button)) {
        unseenPress = w.button;
        unseenStep = IsStick(w.button) && moveY && Sign(moveY) != Sign(movedFrom);
        handedOn[w.button] = true;
    }
    const Uint8 menuWasOpen = isMenu;
    if (pressRule)
        pressRule();
    if (menuWasOpen && !isMenu)
        HoldOver();
}

void Remove(int at)
{
    --waitingCount;
    for (int i = at; i < waitingCount; ++i)
        waiting[i] = waiting[i + 1];
}

// A release whose press a tick has seen waits only for the running tick to
// end; what the tick does not read (Start in the pause after a move) goes
// past it.
bool WaitsOnlyForTheTick(const Waiting& w)
{
    return tickRunning && !w.pressed && IsTickButton(w.button) && unseenPress != w.button;
}

// Hands on, in the order made, what may reach the flags now.
void HandOnWaiting()
{
    for (int i = 0; i < waitingCount;) {
        const Waiting w = waiting[i];
        if (MayGo(w)) {
            Remove(i);
            HandOn(w);
        } else if (WaitsOnlyForTheTick(w)) {
            ++i;
        } else {
            return;
        }
    }
}

void HoldBack(Uint8 button, bool pressed)
{
    if (waitingCount == MOST_WAITING) {
        // A flood beyond any player's hands: the oldest goes through as it is.
        const Waiting oldest = waiting[0];
        Remove(0);
        HandOn(oldest);
    }
    waiting[waitingCount++] = {button, pressed};
    HandOnWaiting();
}

}  // namespace

SDL_Event ButtonEvent(Uint8 button, bool pressed)
{
    SDL_Event event{};
    event.type = pressed ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    event.jbutton.which = 0;
    event.jbutton.button = button;
    event.jbutton.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

void InitStick(Sint8 way)
{
    OpenJoystick();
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
    HoldBack(event.jbutton.button, true);
}

void ReleaseButton(const SDL_Event& event)
{
    HoldBack(event.jbutton.button, false);
}

void SetPressRule(void (*rule)())
{
    pressRule = rule;
}

void TickBegins()
{
    tickRunning = true;
    tickPress = unseenPress;
    tickStep = unseenStep;
    unseenPress = NO_PRESS;
    unseenStep = false;
    menuTick = isMenu != 0;
    if (!menuTick)
        return;
    for (Uint8 button : MENU_BUTTONS) {
        Uint8* flag = FlagOf(button);
        if (*flag && handedOn[button] && tickPress != button) {
            hidden[button] = true;
            *flag = 0;
        }
    }
    if (moveY && stickHandedOn && !tickStep) {
        directionHidden = true;
        hiddenMoveY = moveY;
        moveY = 0;
    }
}

void TickEnds()
{
    tickRunning = false;
    tickPress = NO_PRESS;
    tickStep = false;
    if (menuTick) {
        // New Game uses up a hidden B or Select with the press that chose it.
        for (Uint8 button : MENU_BUTTONS) {
            if (hidden[button] && isMenu)
                *FlagOf(button) = 1;
            hidden[button] = false;
        }
        if (directionHidden)
            moveY = hiddenMoveY;
        directionHidden = false;
        if (!isMenu)
            HoldOver();
    }
    HandOnWaiting();
}
