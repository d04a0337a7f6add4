#pragma once

#include "rules/Graphics.h"

#include <vector>

struct TPoint {
    int X = 0;
    int Y = 0;
};

// What the mini-game draws with: a canvas with a pen, a brush and polygons.
class IPenCanvas {
public:
    virtual ~IPenCanvas() = default;
    virtual void SetPen(TColor colour, int width) = 0;
    virtual void SetBrush(TColor colour) = 0;
    // A closed polygon filled with the brush and outlined with the pen.
    virtual void Polygon(const std::vector<TPoint>& points) = 0;
    // Makes what was drawn so far visible at once.
    virtual void Flush() = 0;
};

// The mini-game's paint box as its board sees it: a width that sets the cell
// size, and its canvas.
class IPaintBox {
public:
    virtual ~IPaintBox() = default;
    virtual int Width() const = 0;
    virtual IPenCanvas& Canvas() = 0;
};
