#include "rules/TMiniBoard.h"

#include "rules/Drawtool.h"

void TMiniBoard::Clear()
{
    FCell.Empty();
    InvalidateAll();
}

void TMiniBoard::Fill(int colourCount)
{
    FCell.Deal(colourCount, FRandom);
    InvalidateAll();
    FPresses.Removed = 0;
}

void TMiniBoard::ResetScore()
{
    FPresses.Total = 0;
    FPresses.Last = 0;
}

TAnimation TMiniBoard::ClickAt(IPaintBox& paintBox, int x, int y)
{
    FPresses.Last = 0;
    const int s = CellSize(paintBox.Width());
    if (s == 0)
        return {};
    // Integer division truncates towards zero; on the field both numerators
    // are negative, so a point on a shared edge goes to the lower column or row.
    const int column = (x - y - 28 * s) / s + 34;
    const int row = (x + y - 28 * s) / s + 20;
    // Unlike the main board, a click outside the field does nothing.
    if (column < 0 || column >= FieldSize || row < 0 || row >= FieldSize || !FCell.IsGroup(column, row))
        return {};
    FPresses.Add(RemoveGroup(column, row));
    TFrames frames;
    Fall(frames);
    Slide(frames);
    frames.push_back({FCell, 0});
    return FramesAnimation(frames, [this, &paintBox](const TGrid& cells) { Draw(paintBox, cells); });
}

int TMiniBoard::RemoveGroup(int column, int row)
{
    return FCell.RemoveGroup(column, row);
}

void TMiniBoard::Fall(TFrames& frames)
{
    RecordPasses(FCell, [this] { return FCell.FallOnce(); }, frames);
}

// Single bricks move one column towards column 0 per pass, into gaps left of
// them; whole columns are not closed as on the main board.
void TMiniBoard::Slide(TFrames& frames)
{
    RecordPasses(FCell, [this] { return SlideOnce(); }, frames);
}

bool TMiniBoard::SlideOnce()
{
    bool moved = false;
    for (int row = 0; row < FieldSize; ++row)
        for (int column = 0; column < FieldSize; ++column)
            if (FCell(column, row) == 0 && FCell(column + 1, row) != 0) {
                FCell(column, row) = FCell(column + 1, row);
                FCell(column + 1, row) = 0;
                moved = true;
            }
    return moved;
}

bool TMiniBoard::HasMoves() const
{
    return FCell.HasMoves();
}

TPoint TMiniBoard::CellOrigin(int column, int row, int size)
{
    return {static_cast<int>((column + row) * size / 2.0),
            static_cast<int>((row - column) * size / 2.0 + 6.5 * size)};
}

void TMiniBoard::Draw(IPaintBox& paintBox)
{
    Draw(paintBox, FCell);
}

// Draws the cells whose contents differ from what they showed.
void TMiniBoard::Draw(IPaintBox& paintBox, const TGrid& cells)
{
    const int s = CellSize(paintBox.Width());
    if (s == 0)
        return;
    IPenCanvas& canvas = paintBox.Canvas();
    canvas.SetPen(OutlineColour, 1);
    for (int column = 0; column < FieldSize; ++column)
        for (int row = 0; row < FieldSize; ++row)
            if (FShown(column, row) != cells(column, row)) {
                canvas.SetBrush(CellColour(cells(column, row)));
                const TPoint origin = CellOrigin(column, row, s);
                DrawDiamond(canvas, origin.X, origin.Y, s);
            }
    FShown = cells;
    canvas.Flush();
}

void TMiniBoard::InvalidateAll()
{
    FShown.SetField(MustRedraw);
}

void TMiniBoard::RememberShown()
{
    FShown = FCell;
}
