#include "rules/TBoard.h"

#include <algorithm>

void TBoard::Clear()
{
    FCell.Empty();
    InvalidateAll();
    FPresses = {};
    FColourCount = FColumns = 0;
}

void TBoard::Fill(int colourCount)
{
    FCell.Deal(colourCount);
    InvalidateAll();
    FColumns = FieldColumns;
    FPresses.Removed = 0;
    FColourCount = colourCount;
}

void TBoard::ResetScore()
{
    FPresses.Total = 0;
    FPresses.Last = 0;
}

void TBoard::ClickAt(ICanvas& canvas, int x, int y)
{
    FPresses.Last = 0;
    // Without brick pictures there is no cell size, so no cell to hit.
    if (FImages == nullptr || FImages->Width() <= 0 || FImages->Height() <= 0)
        return;
    // Wide sums: the field may lie anywhere a skin puts it.
    const auto cellOf = [](std::int64_t offset, int size, int last) {
        return static_cast<int>(std::clamp<std::int64_t>(offset / size, 0, last));
    };
    const int column = cellOf(std::int64_t{x} - FOriginX, FImages->Width(), FieldColumns);
    const int row = cellOf(std::int64_t{y} - FOriginY, FImages->Height(), FieldRows);
    if (!FCell.IsGroup(column, row))
        return;
    FPresses.Add(RemoveGroup(column, row));
    Fall(canvas);
    CloseColumns(canvas);
    Draw(canvas);
}

int TBoard::RemoveGroup(int column, int row)
{
    return FCell.RemoveGroup(column, row);
}

void TBoard::Fall(ICanvas& canvas)
{
    RepeatPasses([this] { return FCell.FallOnce(); }, [&] { Draw(canvas); },
                 [&] { canvas.Pause(FrameMilliseconds); });
}

void TBoard::CloseColumns(ICanvas& canvas)
{
    bool closed = true;
    while (closed) {
        closed = false;
        for (int column = 0; column < FColumns; ++column)
            if (FCell.ColumnEmpty(column)) {
                FCell.CloseColumn(column);
                --FColumns;
                Draw(canvas);
                canvas.Pause(FrameMilliseconds);
                closed = true;
            }
    }
}

bool TBoard::HasMoves() const
{
    return FCell.HasMoves();
}

void TBoard::CycleColours()
{
    for (int column = 0; column < FieldColumns; ++column)
        for (int row = 0; row < FieldRows; ++row) {
            std::uint8_t& cell = FCell(column, row);
            if (cell != 0)
                cell = cell >= FColourCount ? 1 : cell + 1;
        }
}

