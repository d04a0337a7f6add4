#pragma once

#include "platform/Canvas.h"
#include "platform/ImageList.h"
#include "rules/Graphics.h"

#include <memory>
#include <string>

// A skin picture placed on the main window: one of the five buttons (pictures
// 0 released and 1 pressed) or a decorative picture (one picture and a name).
struct TSkinButton {
    std::string Name;
    std::unique_ptr<ImageList> Images;
    TRect Rect;
    TColor Transparent = 0;

    bool Hit(int x, int y) const { return Rect.Contains(x, y); }
    void Draw(Canvas& canvas, int state) const
    {
        if (Images)
            canvas.DrawImage(*Images, state, Rect.Left, Rect.Top);
    }
};
