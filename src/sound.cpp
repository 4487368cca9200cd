#include "sound.h"

#include <SDL_mixer.h>

#include <cstdio>

#include "assets.h"

namespace {

struct Embedded {
    const Uint8* data;
    const Uint32& size;
};

const Embedded SOUNDS[] = {
    {iSoundDeal, iSoundDeal_size},       {iSoundSelect, iSoundSelect_size},
    {iSoundMove, iSoundMove_size},       {iSoundNoMove, iSoundNoMove_size},
    {iSoundPerfect, iSoundPerfect_size}, {iSoundTakeBack, iSoundTakeBack_size},
};
constexpr int SOUND_COUNT = sizeof SOUNDS / sizeof SOUNDS[0];

bool soundOn;
Mix_Chunk* chunks[SOUND_COUNT];
bool failureTold;

}  // namespace

void SetSound(bool on)
{
    soundOn = on;
    if (!on)
        return;
    // A sound that fails to decode stays silent and is tried again when the
    // sound is next turned on; the others still play. The player is told
    // once a run.
    for (int i = 0; i < SOUND_COUNT; ++i) {
        if (chunks[i])
            continue;
        chunks[i] =
            Mix_LoadWAV_RW(SDL_RWFromConstMem(SOUNDS[i].data, static_cast<int>(SOUNDS[i].size)), 1);
        if (!chunks[i] && !failureTold) {
            failureTold = true;
            printf("Unable to load a sound, which stays silent: %s\n", Mix_GetError());
            fflush(stdout);
        }
    }
}

bool SoundIsOn()
{
    return soundOn;
}

void PlaySound(Sound sound)
{
    Mix_Chunk* chunk = chunks[static_cast<int>(sound)];
    // A free channel plays it at that channel's volume, which the volume
    // buttons set for every channel.
    if (soundOn && chunk)
        Mix_PlayChannel(-1, chunk, 0);
}

void ReleaseSounds()
{
    soundOn = false;
    if (Mix_QuerySpec(nullptr, nullptr, nullptr))
        Mix_HaltChannel(-1);
    for (Mix_Chunk*& chunk : chunks) {
        Mix_FreeChunk(chunk);
        chunk = nullptr;
    }
}
