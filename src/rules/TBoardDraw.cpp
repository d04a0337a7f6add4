/*
 * Paints the board's cells through a canvas. Draw compares the field with FShown, sends each
 * differing cell to DrawCell or EraseCell, and then records the field as shown. Both find their
 * place through CellRect, which needs the brick pictures handed over by SetGraphics.
 */
#include "rules/TBoard.h"

namespace {

bool CoversRect(const IBitmap& bitmap, const TRect& rect)
{
    // Right and Bottom lie one past the last pixel, so they may equal the width and height.
    return rect.Left >= 0 && rect.Top >= 0 && rect.Right <= bitmap.Width() && rect.Bottom <= bitmap.Height();
}

}

void TBoard::SetGraphics(const IBitmap* fieldBitmap, const IImageList* images, int left, int top,
                         int bitmapLeft, int bitmapTop)
{
    // FShown is left alone here, so after a change of pictures Draw repaints unchanged cells only
    // once InvalidateAll has been called.
    FFieldBitmap = fieldBitmap;
    FImages = images;
    FOriginX = left;
    FOriginY = top;
    FBitmapX = bitmapLeft;
    FBitmapY = bitmapTop;
}

void TBoard::Draw(ICanvas& canvas)
{
    // Returning before RememberShown keeps the cells due for drawing once pictures are set.
    if (FImages == nullptr)
        return;
    for (int column = 0; column < FieldColumns; ++column)
        for (int row = 0; row < FieldRows; ++row)
            if (FShown(column, row) != FCell(column, row)) {
                if (FCell(column, row) == 0)
                    EraseCell(canvas, column, row);
                else
                    DrawCell(canvas, column, row);
            }
    RememberShown();
    canvas.Flush();
}

void TBoard::InvalidateAll()
{
    FShown.SetField(MustRedraw);
}

void TBoard::RememberShown()
{
    FShown = FCell;
}

TRect TBoard::CellRect(int column, int row) const
{
    // The product is formed in 64 bits, so a wide picture cannot overflow it. With origin 10 and
    // pictures 24 wide, column 3 starts at 82.
    const std::int32_t left = AddCoordinates(FOriginX, std::int64_t{column} * FImages->Width());
    const std::int32_t top = AddCoordinates(FOriginY, std::int64_t{row} * FImages->Height());
    return PlacedRect(left, top, FImages->Width(), FImages->Height());
}

void TBoard::DrawCell(ICanvas& canvas, int column, int row)
{
    DrawBrick(canvas, column, row, row);
}

// Draws the brick of field cell (column, fieldRow) at the place of cell (column, row).
void TBoard::DrawBrick(ICanvas& canvas, int column, int row, int fieldRow)
{
    const std::uint8_t colour = FCell(column, fieldRow);
    if (colour == 0)
        return;
    const TRect place = CellRect(column, row);
    canvas.DrawImage(*FImages, colour, place.Left, place.Top);
}

void TBoard::EraseCell(ICanvas& canvas, int column, int row)
{
    const TRect place = CellRect(column, row);
    // Goes from window to picture coordinates: a cell at 82 with FBitmapX at 50 is copied from 32.
    const TRect source = PlacedRect(AddCoordinates(place.Left, -std::int64_t{FBitmapX}),
                                    AddCoordinates(place.Top, -std::int64_t{FBitmapY}), place.Width(), place.Height());
    // Where no field picture lies under a cell (a skin without one, or a field
    // larger than it), the cell is plain black rather than keep a stale brick.
    if (FFieldBitmap == nullptr || !CoversRect(*FFieldBitmap, source))
        canvas.FillRect(place, clBlack);
    // A cell only partly over the picture gets both the fill and the copy; in the other order the
    // black would cover the picture.
    if (FFieldBitmap != nullptr)
        canvas.CopyRect(place, *FFieldBitmap, source);
}
