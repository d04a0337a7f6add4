/*
 * Draws a diamond through the midpoints of its square's sides.
 */
#include "rules/Drawtool.h"

void DrawDiamond(IPenCanvas& canvas, int x, int y, int size)
{
    const int h = size / 2;
    canvas.Polygon({{x + h, y}, {x + size, y + h}, {x + h, y + size}, {x, y + h}, {x + h, y}});
}
