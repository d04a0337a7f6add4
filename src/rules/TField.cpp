/*
 * Plays the rules on the grid: dealing, removing a pressed group, letting bricks fall and closing
 * empty columns. Press settles the field completely before it returns, and the frames it hands
 * back are copies of the grid along the way. FColumns bounds the search for empty columns and
 * shrinks with each one closed.
 */
#include "rules/TField.h"

void TField::Clear()
{
    FCell.Empty();
    FPresses = {};
    FColourCount = FColumns = 0;
}

void TField::Fill(int colourCount)
{
    FCell.Deal(colourCount, FRandom);
    FColumns = FieldColumns;
    // The total and last score carry over to the new field; ResetScore clears those.
    FPresses.Removed = 0;
    FColourCount = colourCount;
}

void TField::ResetScore()
{
    FPresses.Total = 0;
    FPresses.Last = 0;
}

TField::TFrames TField::Press(std::optional<TCell> cell)
{
    // Reset before the checks, so that a press that removes nothing leaves a last score of 0.
    FPresses.Last = 0;
    TFrames frames;
    if (!cell || !FCell.IsGroup(cell->Column, cell->Row))
        return frames;
    FPresses.Add(FCell.RemoveGroup(cell->Column, cell->Row));
    Fall(frames);
    CloseColumns(frames);
    frames.push_back({FCell, 0});
    return frames;
}

void TField::Fall(TFrames& frames)
{
    RecordPasses(FCell, [this] { return FCell.FallOnce(); }, frames);
}

// Two neighbouring empty columns take two passes: the second moves into the
// place of the first and is seen by the next pass only.
void TField::CloseColumns(TFrames& frames)
{
    bool closed = true;
    while (closed) {
        closed = false;
        for (int column = 0; column < FColumns; ++column)
            if (FCell.ColumnEmpty(column)) {
                FCell.CloseColumn(column);
                // Leaves out the empty column that closing brings to the right end; otherwise each
                // pass would find it again and the loop would not end.
                --FColumns;
                frames.push_back({FCell, FrameMilliseconds});
                closed = true;
            }
    }
}

bool TField::HasMoves() const
{
    return FCell.HasMoves();
}

void TField::CycleColours()
{
    for (int column = 0; column < FieldColumns; ++column)
        for (int row = 0; row < FieldRows; ++row) {
            std::uint8_t& cell = FCell(column, row);
            // Empty cells stay empty. With 5 colours, 1 becomes 2 and 5 goes back to 1.
            if (cell != 0)
                cell = cell >= FColourCount ? 1 : cell + 1;
        }
}
