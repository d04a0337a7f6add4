#pragma once

#include "rules/TField.h"

#include <cstdint>
#include <vector>

// A brick a reveal draws: its picture at the place of cell (Column, Row).
struct TBrickAt {
    int Column = 0;
    int Row = 0;
    std::uint8_t Colour = 0;
};

// One step of a level-start reveal: the bricks it draws, then its pause in
// milliseconds (0: none).
struct TRevealFrame {
    std::vector<TBrickAt> Bricks;
    int Pause = 0;
};

// The steps of the reveal of that number (0 .. TField::RevealCount - 1) on a
// freshly dealt field of the colour count; a number without a reveal draws
// the whole field at once. Empty cells are never drawn.
std::vector<TRevealFrame> RevealFrames(int reveal, const TField::TGrid& cells, int colourCount);
