#include "platform.h"

#include <cstdlib>
#include <cstring>

#include "input.h"
#include "platform_threads.h"
#include "shared.h"
#ifdef GP2X
#include "platform_buttons.h"
#endif

// The build names the launcher's folder (the CMake setting of the same
// name); a seam for the tests, whose build of the game moves it into a
// directory of its own.
#ifndef ACCORDION_LAUNCHER_DIR
#define ACCORDION_LAUNCHER_DIR "/usr/gp2x"
#endif

#ifndef GP2X
namespace {

// Opens and closes the sound device the way the mixer will open it.
bool SoundDeviceOpens()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0)
        return false;
    SDL_AudioSpec wanted{};
    wanted.freq = MIXER_RATE;
    wanted.format = MIXER_FORMAT;
    wanted.channels = MIXER_CHANNELS;
    wanted.samples = MIXER_SAMPLES;
    wanted.callback = [](void*, Uint8* stream, int length) { std::memset(stream, 0, length); };
    const bool opened = SDL_OpenAudio(&wanted, nullptr) == 0;
    if (opened)
        SDL_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return opened;
}

}  // namespace
#endif

void PreparePlatform()
{
    NoteMainThread();
#ifndef GP2X
    // sdl12-compat: a 3x window with sharp pixels unless the player says otherwise.
    setenv("SDL12COMPAT_WINDOW_SCALING", "3", 0);
    setenv("SDL12COMPAT_SCALE_METHOD", "nearest", 0);
    // Start-up ends when the mixer cannot open, and a desktop may have no
    // sound device at all; without one nothing can be heard anyway, so the
    // game loses nothing by opening a silent one there. A driver the player
    // named is left alone.
    const char* audio = getenv("SDL_AUDIODRIVER");
    // An empty choice is no choice: classic SDL would look for a driver
    // named "" and find none.
    if (audio && !*audio) {
        unsetenv("SDL_AUDIODRIVER");
        audio = nullptr;
    }
    if (!audio && !SoundDeviceOpens())
        setenv("SDL_AUDIODRIVER", "dummy", 1);
#endif
}

const char* UnseenVideoDriver()
{
#ifdef GP2X
    return nullptr;
#else
    // A driver the player named is honoured, dummy included.
    const char* named = getenv("SDL_VIDEODRIVER");
    if (named && *named)
        return nullptr;
    // Without a display sdl12-compat falls back to SDL2's off-screen driver.
    static char driver[32];
    if (!SDL_VideoDriverName(driver, sizeof driver))
        return nullptr;
    if (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)
        return driver;
    return nullptr;
#endif
}

Uint32 VideoModeFlags()
{
#ifdef GP2X
    return SDL_FULLSCREEN;
#else
    // A mode switch to 320x240 on a desktop shows a tiny picture in black.
    return 0;
#endif
}

namespace {

// Every console button: the name a player knows it by on each build, the
// desktop keys that stand for it, and what it does, in play and in the menu
// (Option's page included), in the words of Option's page and of every paper
// about the game: "" where it does nothing. The key map, the help page and the
// papers' test all read it.
struct Control {
    Uint8 button;
    const char* console;
    const char* desktop;
    SDLKey keys[3];
    const char* inPlay;
    const char* inMenu;
};

const Control CONTROLS[] = {
    {BUTTON_UP, "Stick", "Arrows", {SDLK_UP, SDLK_KP8}, "move the cursor", "step"},
    {BUTTON_DOWN, "Stick", "Arrows", {SDLK_DOWN, SDLK_KP2}, "move the cursor", "step"},
    {BUTTON_LEFT, "Stick", "Arrows", {SDLK_LEFT, SDLK_KP4}, "move the cursor", ""},
    {BUTTON_RIGHT, "Stick", "Arrows", {SDLK_RIGHT, SDLK_KP6}, "move the cursor", ""},
    // The game plays the stick four ways: a diagonal alone moves nothing.
    {BUTTON_UPLEFT, "Stick diagonal", "Keypad 7", {SDLK_KP7}, "", ""},
    {BUTTON_UPRIGHT, "Stick diagonal", "Keypad 9", {SDLK_KP9}, "", ""},
    {BUTTON_DOWNLEFT, "Stick diagonal", "Keypad 1", {SDLK_KP1}, "", ""},
    {BUTTON_DOWNRIGHT, "Stick diagonal", "Keypad 3", {SDLK_KP3}, "", ""},
    {BUTTON_CLICK, "Stick press", "Keypad 5", {SDLK_KP5}, "", ""},
    {BUTTON_START, "Start", "Esc", {SDLK_ESCAPE}, "the menu", "close the menu"},
    {BUTTON_SELECT, "Select", "Tab", {SDLK_TAB}, "", "choose"},
    {BUTTON_A, "A", "A", {SDLK_a}, "take back the last deal or move", ""},
    {BUTTON_B,
     "B",
     "B/Space",
     {SDLK_b, SDLK_SPACE, SDLK_RETURN},
     "select the card under the cursor",
     "choose"},
    {BUTTON_X, "X", "X", {SDLK_x, SDLK_BACKSPACE}, "drop the selection", "back to the menu"},
    {BUTTON_Y,
     "Y",
     "Y",
     {SDLK_y, SDLK_d},
     "deal the top card of the stock onto the end of the row",
     ""},
    {BUTTON_L, "L", "L", {SDLK_l}, "", ""},
    {BUTTON_R, "R", "R", {SDLK_r}, "a hint", ""},
    {BUTTON_VOLUP, "Vol+", "+", {SDLK_PLUS, SDLK_EQUALS, SDLK_KP_PLUS}, "volume", "volume"},
    {BUTTON_VOLDOWN, "Vol-", "-", {SDLK_MINUS, SDLK_KP_MINUS}, "volume", "volume"},
};

const Control* ControlOf(Uint8 button)
{
    for (const Control& control : CONTROLS)
        if (control.button == button)
            return &control;
    return nullptr;
}

int ButtonOfKey(SDLKey key)
{
    for (const Control& control : CONTROLS)
        for (SDLKey bound : control.keys)
            if (bound != SDLK_UNKNOWN && bound == key)
                return control.button;
    return -1;
}

#ifdef GP2X
ControlNaming controlNaming = ControlNaming::CONSOLE;
#else
ControlNaming controlNaming = ControlNaming::DESKTOP;
#endif

}  // namespace

void TranslateKey(SDL_Event& event)
{
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP)
        return;
    const int button = ButtonOfKey(event.key.keysym.sym);
    if (button < 0)
        return;
    const bool pressed = event.type == SDL_KEYDOWN;
    event = SDL_Event{};
    event.type = pressed ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    event.jbutton.which = 0;
    event.jbutton.button = static_cast<Uint8>(button);
    event.jbutton.state = pressed ? SDL_PRESSED : SDL_RELEASED;
}

const char* ControlName(Uint8 button)
{
    const Control* control = ControlOf(button);
    if (!control)
        return "";
    return controlNaming == ControlNaming::CONSOLE ? control->console : control->desktop;
}

const char* ControlAction(Uint8 button, ControlPlace place)
{
    const Control* control = ControlOf(button);
    if (!control)
        return "";
    return place == ControlPlace::PLAY ? control->inPlay : control->inMenu;
}

void NameControlsFor(ControlNaming naming)
{
    controlNaming = naming;
}

void OpenJoystick()
{
#ifdef GP2X
    // With neither the registers nor SDL's joystick the reader hands over.
    StartButtons();
#else
    SDL_JoystickOpen(0);
#endif
}

const char* LauncherDirectory()
{
    return ACCORDION_LAUNCHER_DIR;
}

const char* LauncherPath()
{
    return ACCORDION_LAUNCHER_DIR "/gp2xmenu";
}
