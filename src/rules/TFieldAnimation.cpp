/*
 * Builds animations whose steps draw through the view when they are played, not when they are
 * built. Reveal steps own their bricks and a copy of the final cells, so later changes to the
 * field do not alter them.
 */
#include "rules/TFieldAnimation.h"

#include <utility>

TAnimation SettlingAnimation(TFieldView& view, ICanvas& canvas, const TField::TFrames& frames)
{
    return FramesAnimation(frames, [&view, &canvas](const TField::TGrid& cells) { view.Draw(canvas, cells); });
}

TAnimation RevealAnimation(TFieldView& view, ICanvas& canvas, const TField::TGrid& cells,
                           std::vector<TRevealFrame> frames)
{
    TAnimation animation;
    bool first = true;
    for (TRevealFrame& frame : frames) {
        // Each step copies first as it stands now, so just the first one erases the field.
        animation.Add(
            [&view, &canvas, first, bricks = std::move(frame.Bricks)] {
                if (first)
                    view.EraseField(canvas);
                view.DrawBricks(canvas, bricks);
                canvas.Flush();
            },
            frame.Pause);
        first = false;
    }
    // A reveal that draws nothing still erases the field.
    animation.Add(
        [&view, &canvas, cells, first] {
            if (first)
                view.EraseField(canvas);
            // Recorded last, because until then the bricks are only partly on the window.
            view.RememberShown(cells);
            canvas.Flush();
        },
        0);
    return animation;
}
