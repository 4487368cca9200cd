#include "shell.h"

#include <SDL_image.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "assets.h"
#include "game.h"
#include "input.h"
#include "layout.h"
#include "menu.h"
#include "platform.h"
#include "render.h"

SDL_Surface* screen;
SDL_Surface* image;
Sint8 done;
SDL_TimerID tmSet;
const Uint8 _timer = 100;
Sint8 _VOLUME = 127;

namespace {

std::mutex gameLock;

// Sleep of the event loop when its queue is empty. Neither library can wait
// for an event (SDL_WaitEvent polls every 10 ms itself), and every poll pumps
// the window system, so polls are what an idle game costs. One frame of a
// 60 Hz display: the menu opened by Start still shows within a frame, and a
// quit chosen in the menu ends the game as soon.
constexpr Uint32 IDLE_WAIT_MS = 16;

bool Decoded(const SDL_Surface* surface, const char* what)
{
    if (surface)
        return true;
    printf("Unable to decode the %s: %s\n", what, SDL_GetError());
    return false;
}

void StartRule()
{
    if (!isMenu) {
        isMenu = 1;
        ShowMenu(1);
        PushFrame();
    } else {
        isMenu = 0;
        ShowMenu(0);
        SDL_RemoveTimer(tmSet);
        StartTicks();
    }
}

void VolumeRule()
{
    if (isVolUPkey)
        _VOLUME = static_cast<Sint8>(std::min(_VOLUME + 10, 127));
    if (isVolDOWNkey)
        _VOLUME = static_cast<Sint8>(std::max(_VOLUME - 10, 0));
    Mix_Volume(-1, _VOLUME);
}

}  // namespace

int Init()
{
    PreparePlatform();
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) {
        printf("Unable to init SDL: %s\n", SDL_GetError());
        return 0;
    }
    screen = SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BITS, VideoModeFlags());
    if (!screen) {
        printf("Unable to set 320x240 video: %s\n", SDL_GetError());
        return 0;
    }
    DisplaySpoilt();
    SDL_WM_SetCaption("Accordion", "Accordion");
    if (Mix_OpenAudio(MIXER_RATE, MIXER_FORMAT, MIXER_CHANNELS, MIXER_SAMPLES) < 0)
        return 0;

    image = IMG_Load_RW(SDL_RWFromConstMem(iImage, static_cast<int>(iImage_size)), 1);
    if (!Decoded(image, "card atlas"))
        return 0;
    SDL_SetColorKey(image, SDL_SRCCOLORKEY, KEY_GREEN);
    AtlasChanged();
    InitMenu_png(iMenu, static_cast<Sint32>(iMenu_size), MENU_X, MENU_Y, MENU_ITEMS, 0,
                 MENU_ITEM_HEIGHT);
    if (!Decoded(menu, "menu sprite"))
        return 0;
    SetDigit(DIGIT_WIDTH, DIGIT_HEIGHT);
    if (!Decoded(digit, "digit strip"))
        return 0;
    return 1;
}

void Quit()
{
    SDL_Quit();
    // exec does not flush stdio: a start-up message would be lost on a pipe.
    fflush(stdout);
    [[maybe_unused]] const int changed = chdir(LauncherDirectory());
    execl(LauncherPath(), LauncherPath(), static_cast<char*>(nullptr));
}

void HandleEvent(const SDL_Event& received)
{
    SDL_Event event = received;
    TranslateKey(event);
    switch (event.type) {
    case SDL_JOYBUTTONDOWN:
        PressButton(event);
        if (isStartKey)
            StartRule();
        else
            VolumeRule();
        break;
    case SDL_JOYBUTTONUP:
        ReleaseButton(event);
        break;
    case SDL_QUIT:
        done = 1;
        break;
    // The window was uncovered, restored, resized or changed focus: what it
    // shows may no longer be the last frame.
    case SDL_VIDEOEXPOSE:
    case SDL_ACTIVEEVENT:
    case SDL_VIDEORESIZE:
        DisplaySpoilt();
        break;
    default:
        break;
    }
}

void EventLoop()
{
    SDL_Event event;
    for (;;) {
        LockGame();
        const bool got = SDL_PollEvent(&event) != 0;
        if (got)
            HandleEvent(event);
        const bool finished = !got && done;
        UnlockGame();
        if (finished)
            return;
        if (!got)
            SDL_Delay(IDLE_WAIT_MS);
    }
}

void ReleaseArt()
{
    SDL_FreeSurface(menu);
    menu = nullptr;
    SDL_FreeSurface(image);
    image = nullptr;
    AtlasChanged();
}

void LockGame()
{
    gameLock.lock();
}

void UnlockGame()
{
    gameLock.unlock();
}

void PauseTick(Uint32 ms)
{
    UnlockGame();
    SDL_Delay(ms);
    LockGame();
}
