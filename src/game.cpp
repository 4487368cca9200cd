#include "game.h"

#include <atomic>
#include <cstdint>
#include <new>

#include "game_hint.h"
#include "input.h"
#include "menu.h"
#include "option.h"
#include "render.h"
#include "shared.h"
#include "sound.h"

Uint32 movePause = 300;

namespace {

// Which scheduled tick may run. A tick from SDL_AddTimer carries its number
// as the timer's parameter; a tick re-armed with SDL_SetTimer is
// SET_TIMER_TICK. The two SDL 1.2 libraries differ in which pending timers
// SDL_SetTimer replaces, so a timer that no longer carries the live number
// runs nothing and ends itself.
constexpr Uint32 NO_TICK = 0;
constexpr Uint32 SET_TIMER_TICK = 1;
Uint32 liveTick = NO_TICK;
Uint32 lastAddedTick = SET_TIMER_TICK;
bool inTick;
Uint32 ticksRun;
std::atomic<bool> ticksMayRun;

// Without a tick nothing the player presses would act any more.
[[noreturn]] void TimerFailed()
{
    EndWith("Unable to start the game's timer: %s\n", SDL_GetError());
}

// Only a series that is still live goes on; before the first series, and
// once ticks have stopped, there is none.
void RearmTick()
{
    if (liveTick == NO_TICK)
        return;
    liveTick = SET_TIMER_TICK;
    if (SDL_SetTimer(_timer, DrawSet) < 0)
        TimerFailed();
}

enum class MenuChoice { NONE, NEW_GAME, OPTION, QUIT };

// A tick with the menu open: a step moves the highlight once per press, then
// B or Select chooses the item reached; New Game and Option use up the press.
MenuChoice MenuStep()
{
    if (moveY) {
        if (moveY < 0)
            MenuItemUP();
        else
            MenuItemDOWN();
        isLEFTkey = 0;
        isRIGHTkey = 0;
        moveY = 0;
    }
    if (!isSelectKey && !isBkey)
        return MenuChoice::NONE;
    if (_currMenu == MENU_NEW_GAME || _currMenu == MENU_OPTION) {
        isSelectKey = 0;
        isBkey = 0;
        return _currMenu == MENU_NEW_GAME ? MenuChoice::NEW_GAME : MenuChoice::OPTION;
    }
    return _currMenu == MENU_QUIT ? MenuChoice::QUIT : MenuChoice::NONE;
}

// A tick of play: deal, select or move, cancel, take back, hint, then the
// cursor.
void PlayStep()
{
    // A deal shown by R stays shown until the next press.
    if (isYkey || isBkey || isXkey || isAkey || isRkey || moveX || moveY)
        dealShown = 0;
    if (isYkey && isBack) {
        DealFromStock();
        PlaySound(Sound::DEAL);
        isYkey = 0;
    }
    if (isBkey) {
        if (setX == NO_SELECTION) {
            setX = mx;
            PlaySound(Sound::SELECT);
        } else {
            if (MoveAllowed(setX, mx)) {
                // The sound starts with the move, before its pause.
                PlaySound(numOfCard == 2 ? Sound::PERFECT : Sound::MOVE);
                EraseCard();
            } else {
                PlaySound(Sound::NO_MOVE);
            }
            KeepCursorOnRow();
        }
        isBkey = 0;
    }
    if (isXkey) {
        setX = NO_SELECTION;
        isXkey = 0;
    }
    if (isAkey) {
        if (TakeBack())
            PlaySound(Sound::TAKE_BACK);
        isAkey = 0;
    }
    if (isRkey) {
        if (!LeadTheWay() && !Hint())
            PlaySound(Sound::NO_MOVE);
        isRkey = 0;
    }
    SetMyPos();
    SearchTable();
}

// One tick; the lock is held by the caller. Every tick but Quit's ends with a
// frame pushed and the next tick armed.
void Tick()
{
    ++ticksRun;
    if (isMenu && isOption) {
        // Option's page lies over the open menu and takes the input before it.
        OptionTick();
    } else if (isMenu) {
        switch (MenuStep()) {
        case MenuChoice::QUIT:
            done = 1;
            liveTick = NO_TICK;
            SDL_RemoveTimer(tmSet);
            return;
        case MenuChoice::NEW_GAME:
            // Closed first, so that Start's frame has the menu's closed look.
            isMenu = 0;
            Start();
            break;
        case MenuChoice::OPTION:
            OpenOption();
            break;
        case MenuChoice::NONE:
            break;
        }
    } else {
        PlayStep();
    }
    // While the menu is open the table stays as it is: only the menu's bands
    // can differ.
    ShowFrame();
    PushFrame();
    RearmTick();
}

void TickLocked()
{
    inTick = true;
    TickBegins();
    Tick();
    TickEnds();
    inTick = false;
}

Uint32 RunTickIf(Uint32 schedule)
{
    LockGame();
    // Nothing may be thrown into SDL's timer thread.
    try {
        if (schedule == liveTick)
            TickLocked();
    } catch (const std::bad_alloc&) {
        OutOfMemory("the game's tick");
    }
    UnlockGame();
    // A series goes on by re-arming alone: this timer has done its part.
    return 0;
}

}  // namespace

void Start()
{
    ResetGame();
    dealShown = 0;
    SearchTable();
    PaintFrame();
}

void ShowFrame()
{
    if (isMenu && isOption)
        UpdateOption();
    else
        UpdateTable();
}

void EraseCard()
{
    MoveSelectedCard();
    ShowFrame();
    PushFrame();
    PauseTick(movePause);
}

Uint32 DrawSet(Uint32, void* param)
{
    return RunTickIf(static_cast<Uint32>(reinterpret_cast<uintptr_t>(param)));
}

Uint32 DrawSet(Uint32)
{
    return RunTickIf(SET_TIMER_TICK);
}

void StartTicks()
{
    ticksMayRun = true;
    liveTick = ++lastAddedTick;
    tmSet =
        SDL_AddTimer(_timer, DrawSet, reinterpret_cast<void*>(static_cast<uintptr_t>(liveTick)));
    if (!tmSet)
        TimerFailed();
}

void StopTicks()
{
    LockGame();
    liveTick = NO_TICK;
    // A tick paused after a move still paints when it wakes.
    while (inTick) {
        UnlockGame();
        SDL_Delay(1);
        LockGame();
    }
    UnlockGame();
    ticksMayRun = false;
}

bool TicksMayRun()
{
    return ticksMayRun;
}

void RunOneTick()
{
    LockGame();
    TickLocked();
    UnlockGame();
}

void RunDrivenTick()
{
    LockGame();
    TickLocked();
    EndDrivenSeries();
    UnlockGame();
}

void EndDrivenSeries()
{
    liveTick = NO_TICK;
    ticksMayRun = false;
}

Uint32 TicksRun()
{
    return ticksRun;
}
