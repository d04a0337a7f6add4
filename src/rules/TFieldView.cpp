/*
 * Converts between window points and cells, and paints cells from the field and brick pictures.
 * FShown holds what the window is taken to show: Draw paints where the given grid differs from it
 * and then records that grid. EraseField and DrawBricks paint without recording, so a reveal built
 * from them must end with RememberShown. CellRect and the painting helpers read the cell size from
 * FImages without a check, so their callers test for pictures first.
 */
#include "rules/TFieldView.h"

#include <algorithm>

namespace {

constexpr int Columns = TField::FieldColumns;
constexpr int Rows = TField::FieldRows;

bool CoversRect(const IBitmap& bitmap, const TRect& rect)
{
    return rect.Left >= 0 && rect.Top >= 0 && rect.Right <= bitmap.Width() && rect.Bottom <= bitmap.Height();
}

}

void TFieldView::SetGraphics(const IBitmap* fieldBitmap, const IImageList* images, int left, int top,
                             int bitmapLeft, int bitmapTop)
{
    // Only the pointers are kept, so both objects must live as long as the view may draw from
    // them.
    FFieldBitmap = fieldBitmap;
    FImages = images;
    FOriginX = left;
    FOriginY = top;
    FBitmapX = bitmapLeft;
    FBitmapY = bitmapTop;
}

std::optional<TCell> TFieldView::CellAt(int x, int y) const
{
    // The sizes are divisors below, so zero must be kept out.
    if (FImages == nullptr || FImages->Width() <= 0 || FImages->Height() <= 0)
        return std::nullopt;
    // Wide sums: the field may lie anywhere a skin puts it.
    const auto cellOf = [](std::int64_t offset, int size, int last) {
        // With cells 24 wide, offset 50 gives column 2, -10 gives 0, and 600 gives 25, which is
        // held at 20, the border column.
        return static_cast<int>(std::clamp<std::int64_t>(offset / size, 0, last));
    };
    return TCell{cellOf(std::int64_t{x} - FOriginX, FImages->Width(), Columns),
                 cellOf(std::int64_t{y} - FOriginY, FImages->Height(), Rows)};
}

TRect TFieldView::CellRect(int column, int row) const
{
    const std::int32_t left = AddCoordinates(FOriginX, std::int64_t{column} * FImages->Width());
    const std::int32_t top = AddCoordinates(FOriginY, std::int64_t{row} * FImages->Height());
    return PlacedRect(left, top, FImages->Width(), FImages->Height());
}

// A brick is drawn over what its cell showed, without erasing it first.
void TFieldView::Draw(ICanvas& canvas, const TField::TGrid& cells)
{
    // Nothing is remembered on this path, so the differences are still there to draw when pictures
    // arrive.
    if (FImages == nullptr)
        return;
    for (int column = 0; column < Columns; ++column)
        for (int row = 0; row < Rows; ++row)
            if (FShown(column, row) != cells(column, row))
                DrawCell(canvas, column, row, cells(column, row));
    // Only after the loop, which needs the old contents for its comparison.
    RememberShown(cells);
    canvas.Flush();
}

void TFieldView::Redraw(ICanvas& canvas) const
{
    // Works from FShown instead of the field, so a repaint during an animation gives the state
    // last remembered. Unlike Draw, it does not flush the canvas.
    if (FImages == nullptr)
        return;
    for (int column = 0; column < Columns; ++column)
        for (int row = 0; row < Rows; ++row)
            DrawCell(canvas, column, row, FShown(column, row) == MustRedraw ? 0 : FShown(column, row));
}

void TFieldView::DrawCell(ICanvas& canvas, int column, int row, std::uint8_t colour) const
{
    if (colour == 0)
        EraseCell(canvas, column, row);
    else
        DrawBrick(canvas, {column, row, colour});
}

void TFieldView::InvalidateAll()
{
    FShown.SetField(MustRedraw);
}

void TFieldView::RememberShown(const TField::TGrid& cells)
{
    FShown = cells;
}

void TFieldView::EraseField(ICanvas& canvas)
{
    for (int column = 0; column < Columns; ++column)
        for (int row = 0; row < Rows; ++row)
            EraseCell(canvas, column, row);
}

void TFieldView::DrawBricks(ICanvas& canvas, const std::vector<TBrickAt>& bricks)
{
    // Drawn in list order, so a later brick covers an earlier one at the same cell.
    for (const TBrickAt& brick : bricks)
        DrawBrick(canvas, brick);
}

void TFieldView::DrawBrick(ICanvas& canvas, const TBrickAt& brick) const
{
    const TRect place = CellRect(brick.Column, brick.Row);
    // The colour serves directly as the picture's index; unlike DrawCell, nothing here treats 0 as
    // an empty cell.
    canvas.DrawImage(*FImages, brick.Colour, place.Left, place.Top);
}

void TFieldView::EraseCell(ICanvas& canvas, int column, int row) const
{
    const TRect place = CellRect(column, row);
    // The picture's corner lies at (FBitmapX, FBitmapY) on the window. A cell left of or above it
    // gets a negative source, which CoversRect rejects.
    const TRect source = PlacedRect(AddCoordinates(place.Left, -std::int64_t{FBitmapX}),
                                    AddCoordinates(place.Top, -std::int64_t{FBitmapY}), place.Width(), place.Height());
    // Where no field picture lies under a cell (a skin without one, or a field
    // larger than it), the cell is plain black rather than keep a stale brick.
    if (FFieldBitmap == nullptr || !CoversRect(*FFieldBitmap, source))
        canvas.FillRect(place, clBlack);
    // Comes after the fill, so that whatever the picture supplies ends up on top of the black.
    if (FFieldBitmap != nullptr)
        canvas.CopyRect(place, *FFieldBitmap, source);
}
