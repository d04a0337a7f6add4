/*
 * Joins the field's rules to its view: a press changes the field at once, and the animation
 * returned only shows how it got there. The steps refer to this board's view and to the canvas, so
 * both must outlive them.
 */
#include "rules/TBoard.h"

#include "rules/TFieldAnimation.h"
#include "rules/TReveal.h"

void TBoard::Clear()
{
    FField.Clear();
    FView.InvalidateAll();
}

void TBoard::Fill(int colourCount)
{
    FField.Fill(colourCount);
    FView.InvalidateAll();
}

TAnimation TBoard::ClickAt(ICanvas& canvas, int x, int y)
{
    // A point that hits no cell is still passed to Press, which then sets the last score to 0.
    return SettlingAnimation(FView, canvas, FField.Press(FView.CellAt(x, y)));
}

void TBoard::SetGraphics(const IBitmap* fieldBitmap, const IImageList* images, int left, int top, int bitmapLeft,
                         int bitmapTop)
{
    FView.SetGraphics(fieldBitmap, images, left, top, bitmapLeft, bitmapTop);
}

// The reveal is picked also without pictures, so that the random source
// deals the same numbers whatever is shown.
TAnimation TBoard::DrawLevelStart(ICanvas& canvas)
{
    return DrawLevelStart(canvas, FField.PickReveal());
}

TAnimation TBoard::DrawLevelStart(ICanvas& canvas, int reveal)
{
    // The reveal needs the cell size, which the brick pictures give; an animation without steps is
    // done from the start.
    if (!FView.HasPictures())
        return {};
    return RevealAnimation(FView, canvas, FField.Grid(), RevealFrames(reveal, FField.Grid(), FField.ColourCount()));
}
