#pragma once

#include "rules/Graphics.h"
#include "rules/TField.h"
#include "rules/TReveal.h"

#include <cstdint>
#include <optional>
#include <vector>

// The field as the window shows it: where its cells lie (a client point to a
// cell and back), what each cell showed when last drawn, and the drawing
// through the canvas from the skin's field picture and brick pictures.
class TFieldView {
public:
    // Never equals a colour: the cell is drawn by the next Draw.
    static constexpr std::uint8_t MustRedraw = 255;

    TFieldView() { InvalidateAll(); }

    void SetGraphics(const IBitmap* fieldBitmap, const IImageList* images, int left, int top, int bitmapLeft,
                     int bitmapTop);
    bool HasPictures() const { return FImages != nullptr; }

    // The cell under a client point, limited onto the border at the right and
    // the bottom; none without brick pictures, which give the cell size.
    std::optional<TCell> CellAt(int x, int y) const;
    // Where the cell lies on the window; only with brick pictures.
    TRect CellRect(int column, int row) const;

    // Draws every cell whose contents differ from what it showed, remembers
    // what it drew and shows it.
    void Draw(ICanvas& canvas, const TField::TGrid& cells);
    // Draws every cell again as it showed when last drawn (one waiting to be
    // drawn as its field picture), and remembers nothing.
    void Redraw(ICanvas& canvas) const;
    void InvalidateAll();
    void RememberShown(const TField::TGrid& cells);
    std::uint8_t Shown(int column, int row) const { return FShown(column, row); }

    // Every cell back to the field picture.
    void EraseField(ICanvas& canvas);
    void DrawBricks(ICanvas& canvas, const std::vector<TBrickAt>& bricks);

private:
    void DrawCell(ICanvas& canvas, int column, int row, std::uint8_t colour) const;
    void DrawBrick(ICanvas& canvas, const TBrickAt& brick) const;
    void EraseCell(ICanvas& canvas, int column, int row) const;

    const IBitmap* FFieldBitmap = nullptr;
    const IImageList* FImages = nullptr;
    std::int32_t FOriginX = 0;
    std::int32_t FOriginY = 0;
    std::int32_t FBitmapX = 0;
    std::int32_t FBitmapY = 0;
    TField::TGrid FShown;
};
