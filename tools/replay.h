// A script of console buttons played through the game's own event handling,
// with the ticks run one at a time: the same presses give the same game on
// every build. The tests speak it, and accordion-snapshot plays it to picture
// the table a scripted game ends on.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "game_rules.h"

// The button a script calls by this name: the stick's Up Down Left Right
// UpLeft UpRight DownLeft DownRight, then A B X Y L R Start Select VolUp
// VolDown, and Click, the stick pressed in. False for a name no button has.
bool ButtonNamed(const std::string& name, Uint8& button);
// Those names, in that table's order.
std::vector<std::string> ButtonNames();

// A card as scripts write it: rank A 2-9 T J Q K, then suit H D S C ("5S").
Card CardOf(const char* name);
// The other way; "no card" for an empty slot or the back.
std::string NameOf(const Card& card);

// Plays a script, its words separated by spaces:
//   Y B X A L R Start Select Up Down Left Right ...
//             the button pressed and released, then one tick
//   B*3       three times so
//   Left+5    held for five ticks, then released
//   hold:X    pressed and left held, no tick; release:X lets it go
//   tick      one tick with nothing new pressed; tick*4 four
//   @5S       no input: the card under the cursor must be the 5S here, so a
//             script names the cards it plays and fails where a deal no
//             longer matches it
// Closing the menu starts the tick timer; the replay stops it again, so that
// it runs every tick itself. Returns false, with the reason in error, at the
// first word it cannot read or whose card is not under the cursor; the words
// before it have been played.
bool Replay(const std::string& script, std::string& error);
