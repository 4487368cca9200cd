// The game's sounds: off unless the player turns them on on Option's page,
// and then played through the mixer at the volume the volume buttons set.
#pragma once

#include <SDL.h>

enum class Sound : Uint8 { DEAL, SELECT, MOVE, NO_MOVE, PERFECT, TAKE_BACK };

// Each run starts with the sound off; turning it on decodes the sounds.
void SetSound(bool on);
bool SoundIsOn();
// Plays one sound when the sound is on; does nothing at all when it is off.
void PlaySound(Sound sound);
// Turns the sound off and releases the decoded sounds while the mixer is open.
void ReleaseSounds();
