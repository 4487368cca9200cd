// The game's four pictures, compiled in byte for byte from assets/.
#pragma once

#include <SDL.h>

extern const Uint8 iImage[];
extern const Uint32 iImage_size;
extern const Uint8 iMenu[];
extern const Uint32 iMenu_size;
extern const Uint8 iDigit[];
extern const Uint32 iDigit_size;
extern const Uint8 iKivo[];
extern const Uint32 iKivo_size;
