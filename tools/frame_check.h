// Random play that checks, after every tick, that the frame the game painted
// where the state changed is the frame painting it whole would give, and that
// every pixel that changed went out in a push. Shared by the tests and by
// accordion-frame, which runs it on the console build under qemu-arm.
#pragma once

#include <string>

// Deals from seed and plays ticks ticks of random presses, Option's page and
// the menu included. Needs the screen and the pictures (Init or LoadArt) and
// no running ticks. Returns an empty string, or the first fault found.
std::string PlayComparingFrames(unsigned seed, int ticks);
