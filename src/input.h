// Button flags and the direction vector, kept up to date from joystick 0's
// button events on the main thread and read by the game tick.
#pragma once

#include <SDL.h>

extern Sint8 moveX;
extern Sint8 moveY;
extern Uint8 isAkey;
extern Uint8 isBkey;
extern Uint8 isXkey;
extern Uint8 isYkey;
extern Uint8 isLkey;
extern Uint8 isRkey;
extern Uint8 isStartKey;
extern Uint8 isSelectKey;
extern Uint8 isVolUPkey;
extern Uint8 isVolDOWNkey;
extern Uint8 isUPLEFTkey;
extern Uint8 isUPkey;
extern Uint8 isUPRIGHTkey;
extern Uint8 isLEFTkey;
extern Uint8 isRIGHTkey;
extern Uint8 isDOWNLEFTkey;
extern Uint8 isDOWNkey;
extern Uint8 isDOWNRIGHTkey;
extern Uint8 isENTERkey;

// 0: 4-way, 1: 8-way, 2: 16-way; any other value derives no direction.
extern Sint8 _wayIs;

// The console's controls as buttons of joystick 0.
enum Button : Uint8 {
    BUTTON_UP = 0,
    BUTTON_UPLEFT = 1,
    BUTTON_LEFT = 2,
    BUTTON_DOWNLEFT = 3,
    BUTTON_DOWN = 4,
    BUTTON_DOWNRIGHT = 5,
    BUTTON_RIGHT = 6,
    BUTTON_UPRIGHT = 7,
    BUTTON_START = 8,
    BUTTON_SELECT = 9,
    BUTTON_L = 10,
    BUTTON_R = 11,
    BUTTON_A = 12,
    BUTTON_B = 13,
    BUTTON_X = 14,
    BUTTON_Y = 15,
    BUTTON_VOLUP = 16,
    BUTTON_VOLDOWN = 17,
    BUTTON_CLICK = 18,
    BUTTON_COUNT = 19
};

void InitStick(Sint8 way);
void KeyDown(SDL_Event event);
void KeyUp(SDL_Event event);
void KeyDown4();
void KeyDown8();
void KeyDown16();
void AllKeyClear();
void WaitKey();

// A press or a release of a button of joystick 0, as the event loop takes it.
SDL_Event ButtonEvent(Uint8 button, bool pressed);

// The event loop's way in. Every press and release is held back and handed on
// to the flags in the order made. A press of a button the tick acts on waits
// until a tick has begun since the last such press was handed on, so that
// every tick sees at most one press and every press, however short and
// however soon after the last, acts exactly once, after the presses made
// before it and in the state they left; its release waits for that tick too.
// Nothing the tick reads is handed on while a tick runs (the pause after a
// move included). A press that opens or closes the menu (Start, or any press
// while Start is held) waits likewise for the press before it to be seen; the
// other buttons are handed on at once.
void PressButton(const SDL_Event& event);
void ReleaseButton(const SDL_Event& event);
// The shell's rules, run as each press is handed on, after its flag is set:
// on the main thread, or on the tick's when the press waited for a tick.
void SetPressRule(void (*rule)());
// Called by the tick at its start and at its end. While the menu is open a
// tick acts only on the press it sees: a B, Select or X held from before and
// a held direction are hidden from it.
void TickBegins();
void TickEnds();
