#include "input.h"

#include "menu.h"
#include "platform.h"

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

// A press or release of a button the tick reads, waiting for its turn.
struct Waiting {
    Uint8 button;
    bool pressed;
    // The menu's opening the press was made in; 0 when made in play.
    Uint32 opening;
};
// More than a player can press in the ticks it takes to work off.
constexpr int MOST_WAITING = 64;
Waiting waiting[MOST_WAITING];
int waitingCount;

Uint32 ticksBegun;
bool tickRunning;
Uint32 pressedAtTick[BUTTON_COUNT];

// The menu chooses only with a B or Select pressed since it opened: not with
// one held from before, nor with one that has chosen already; Option's page,
// which lies over the open menu, goes back with an X only by the same rule.
// A flag set by other means than a press handed on here counts as pressed in
// the menu.
Uint32 openings;
bool menuWasOpen;
Uint32 pressOpening[BUTTON_COUNT];
bool handedOn[BUTTON_COUNT];
bool spent[BUTTON_COUNT];
bool hidden[BUTTON_COUNT];
const Uint8 menuChoosers[] = {BUTTON_B, BUTTON_SELECT, BUTTON_X};

// A press handed on to the flags that no tick has begun after yet. Presses
// are handed on only between ticks, so a tick has seen every press handed on
// before it began.
bool Unseen(Uint8 button)
{
    return handedOn[button] && pressedAtTick[button] == ticksBegun;
}

// Every point where the input layer runs sees the menu's state; it opens or
// closes at most once between two of them (a Start rule, a New Game).
void WatchMenu()
{
    if (isMenu && !menuWasOpen)
        ++openings;
    menuWasOpen = isMenu != 0;
}

bool Stale(Uint8 button)
{
    return spent[button] || (handedOn[button] && pressOpening[button] != openings);
}

SDL_Event EventOf(Uint8 button, bool pressed)
{
    SDL_Event event{};
    event.type = pressed ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    event.jbutton.button = button;
    event.jbutton.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

void HandOn(const Waiting& w)
{
    if (w.pressed) {
        KeyDown(EventOf(w.button, true));
        pressedAtTick[w.button] = ticksBegun;
        pressOpening[w.button] = w.opening;
        handedOn[w.button] = true;
        spent[w.button] = false;
    } else {
        KeyUp(EventOf(w.button, false));
    }
}

// Hands on, in order, what may reach the flags now: nothing while a tick runs;
// of one button, nothing while its last press is unseen; and no press before
// an earlier press of any button, so that presses act in the order made.
void HandOnWaiting()
{
    if (tickRunning)
        return;
    bool buttonWaits[BUTTON_COUNT] = {};
    bool pressWaits = false;
    int kept = 0;
    for (int i = 0; i < waitingCount; ++i) {
        const Waiting w = waiting[i];
        if (!buttonWaits[w.button] && !Unseen(w.button) && !(w.pressed && pressWaits)) {
            HandOn(w);
            continue;
        }
        buttonWaits[w.button] = true;
        pressWaits = pressWaits || w.pressed;
        waiting[kept++] = w;
    }
    waitingCount = kept;
}

void HoldBack(Uint8 button, bool pressed)
{
    if (waitingCount == MOST_WAITING) {
        // A flood beyond any player's hands: the oldest goes through as it is.
        HandOn(waiting[0]);
        --waitingCount;
        for (int i = 0; i < waitingCount; ++i)
            waiting[i] = waiting[i + 1];
    }
    waiting[waitingCount++] = {button, pressed, isMenu ? openings : 0};
    HandOnWaiting();
}

}  // namespace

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
    WatchMenu();
    const Uint8 button = event.jbutton.button;
    if (button < BUTTON_COUNT && TickReads(button))
        HoldBack(button, true);
    else
        KeyDown(event);
}

void ReleaseButton(const SDL_Event& event)
{
    WatchMenu();
    const Uint8 button = event.jbutton.button;
    if (button < BUTTON_COUNT && TickReads(button))
        HoldBack(button, false);
    else
        KeyUp(event);
}

void TickBegins()
{
    WatchMenu();
    ++ticksBegun;
    tickRunning = true;
    if (!isMenu)
        return;
    // A stale B or Select is hidden from this tick; a fresh one chooses in it
    // and is stale after it.
    for (Uint8 button : menuChoosers) {
        Uint8* flag = FlagOf(button);
        if (*flag && Stale(button)) {
            hidden[button] = true;
            *flag = 0;
        }
        if (*flag)
            spent[button] = true;
    }
}

void TickEnds()
{
    tickRunning = false;
    // What this menu tick was not to see comes back while the menu stays
    // open, so that a B still held when Start closes it acts in play; a New
    // Game consumes it with the press that chose it.
    for (Uint8 button : menuChoosers) {
        if (hidden[button] && isMenu)
            *FlagOf(button) = 1;
        hidden[button] = false;
    }
    WatchMenu();
    HandOnWaiting();
}
