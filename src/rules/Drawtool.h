#pragma once

#include "rules/MiniCanvas.h"

// One cell of the mini-game: the diamond inside the square of the size whose
// top-left corner is (x, y), in the canvas's current brush and pen.
void DrawDiamond(IPenCanvas& canvas, int x, int y, int size);
