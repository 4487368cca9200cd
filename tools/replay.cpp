#include "replay.h"

#include <cstdlib>
#include <sstream>

#include "game.h"
#include "input.h"
#include "menu.h"
#include "shell.h"

SDL_Event ButtonEvent(Uint8 button, bool pressed)
{
    SDL_Event event{};
    event.type = pressed ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    event.jbutton.which = 0;
    event.jbutton.button = button;
    event.jbutton.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

int ButtonOfLetter(char letter)
{
    switch (letter) {
    case 'Y':
        return BUTTON_Y;
    case 'B':
        return BUTTON_B;
    case 'X':
        return BUTTON_X;
    case 'A':
        return BUTTON_A;
    case 'U':
        return BUTTON_UP;
    case 'D':
        return BUTTON_DOWN;
    case 'L':
        return BUTTON_LEFT;
    case 'R':
        return BUTTON_RIGHT;
    case 'S':
        return BUTTON_START;
    case 'E':
        return BUTTON_SELECT;
    default:
        return -1;
    }
}

bool Replay(const std::string& script, std::string& error)
{
    std::istringstream words(script);
    for (std::string word; words >> word;) {
        const int button = ButtonOfLetter(word[0]);
        const bool held = word.size() > 2 && word[1] == '+';
        const bool repeated = word.size() > 2 && word[1] == '*';
        const int times = held || repeated ? std::atoi(word.c_str() + 2) : 1;
        if (button < 0 || (word.size() > 1 && !held && !repeated) || times < 1) {
            error = "'" + word + "' is not a button, a tap (L*3) or a hold (L+5)";
            return false;
        }
        const Uint8 pressed = static_cast<Uint8>(button);
        for (int i = 0; i < (held ? 1 : times); ++i) {
            const Uint8 wasMenu = isMenu;
            HandleEvent(ButtonEvent(pressed, true));
            if (!held)
                HandleEvent(ButtonEvent(pressed, false));
            // Closing the menu starts the timer; a replay runs its ticks itself.
            if (wasMenu && !isMenu)
                StopTicks();
            for (int tick = 0; tick < (held ? times : 1); ++tick)
                RunOneTick();
            if (held)
                HandleEvent(ButtonEvent(pressed, false));
        }
    }
    return true;
}
