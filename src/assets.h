// The game's pictures and sounds, compiled in byte for byte from assets/.
#pragma once

#include <SDL.h>

// Declares each asset as an array of unknown bound paired with a size constant, because sizeof
// cannot be applied to such an array where only this declaration is visible.
extern const Uint8 iImage[];
extern const Uint32 iImage_size;
extern const Uint8 iMenu[];
extern const Uint32 iMenu_size;
extern const Uint8 iDigit[];
extern const Uint32 iDigit_size;
extern const Uint8 iKivo[];
extern const Uint32 iKivo_size;
extern const Uint8 iFont[];
extern const Uint32 iFont_size;
// From here on the names match the six Sound values that PlayStep in game.cpp passes to PlaySound.
extern const Uint8 iSoundDeal[];
extern const Uint32 iSoundDeal_size;
extern const Uint8 iSoundSelect[];
extern const Uint32 iSoundSelect_size;
extern const Uint8 iSoundMove[];
extern const Uint32 iSoundMove_size;
extern const Uint8 iSoundNoMove[];
extern const Uint32 iSoundNoMove_size;
extern const Uint8 iSoundPerfect[];
extern const Uint32 iSoundPerfect_size;
extern const Uint8 iSoundTakeBack[];
extern const Uint32 iSoundTakeBack_size;
