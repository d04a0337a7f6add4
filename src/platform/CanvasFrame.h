#pragma once

#include <QImage>
#include <QPoint>

class QPainter;
class QRect;

// The keyboard cursor's frame on the picture a painter draws on: each pixel
// black or white, whichever lies farther in luminance from the pixel it
// covers, at the picture's own pixels. What it covers is kept, to be put back.
class CanvasFrame {
public:
    // A frame of the width along the inside of the rectangle's edge.
    void Show(QPainter& painter, const QRect& frame, int width);
    void Erase(QPainter& painter);
    // Draws the frame again where the picture under it was drawn anew.
    void Redraw(QPainter& painter) const;

private:
    QImage FUnder;
    QImage FFramed;
    QPoint FAt;
};
