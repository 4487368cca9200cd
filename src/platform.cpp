#include "platform.h"

#include <cstdlib>
#include <cstring>

#include "input.h"
#include "shell.h"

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
#ifndef GP2X
    // sdl12-compat: a 3x window with sharp pixels unless the player says otherwise.
    setenv("SDL12COMPAT_WINDOW_SCALING", "3", 0);
    setenv("SDL12COMPAT_SCALE_METHOD", "nearest", 0);
    // Start-up ends when the mixer cannot open, and a desktop may have no
    // sound device at all; the game plays no sound, so it loses nothing by
    // opening a silent one there. A driver the player named is left alone.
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

int ButtonOfKey(SDLKey key)
{
    switch (key) {
    case SDLK_UP:
    case SDLK_KP8:
        return BUTTON_UP;
    case SDLK_DOWN:
    case SDLK_KP2:
        return BUTTON_DOWN;
    case SDLK_LEFT:
    case SDLK_KP4:
        return BUTTON_LEFT;
    case SDLK_RIGHT:
    case SDLK_KP6:
        return BUTTON_RIGHT;
    case SDLK_KP7:
        return BUTTON_UPLEFT;
    case SDLK_KP9:
        return BUTTON_UPRIGHT;
    case SDLK_KP1:
        return BUTTON_DOWNLEFT;
    case SDLK_KP3:
        return BUTTON_DOWNRIGHT;
    case SDLK_KP5:
        return BUTTON_CLICK;
    case SDLK_ESCAPE:
        return BUTTON_START;
    case SDLK_TAB:
        return BUTTON_SELECT;
    case SDLK_a:
        return BUTTON_A;
    case SDLK_b:
    case SDLK_SPACE:
    case SDLK_RETURN:
        return BUTTON_B;
    case SDLK_x:
    case SDLK_BACKSPACE:
        return BUTTON_X;
    case SDLK_y:
    case SDLK_d:
        return BUTTON_Y;
    case SDLK_l:
        return BUTTON_L;
    case SDLK_r:
        return BUTTON_R;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS:
        return BUTTON_VOLUP;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
        return BUTTON_VOLDOWN;
    default:
        return -1;
    }
}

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

const char* LauncherDirectory()
{
    return ACCORDION_LAUNCHER_DIR;
}

const char* LauncherPath()
{
    return ACCORDION_LAUNCHER_DIR "/gp2xmenu";
}
