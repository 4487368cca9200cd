// The dearest table to paint, shared by the benchmarks: every card in the
// row, the king of hearts selected on the third line, where it is drawn
// whole, and the cursor on the last card.
#pragma once

#include "game_rules.h"
#include "layout.h"

inline void LayWorstCase()
{
    for (int i = 0; i < ROW_SIZE; ++i)
        pan[i] = Card{static_cast<Uint8>(i / 13), static_cast<Uint8>(i % 13)};
    numOfBadak = ROW_SIZE;
    numOfDeck = 0;
    numOfCard = ROW_SIZE;
    isBack = 0;
    setX = 12;
    mx = ROW_SIZE - 1;
}
