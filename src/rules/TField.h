#pragma once

#include "rules/BrickGrid.h"
#include "rules/TRandomSource.h"

#include <cstdint>
#include <optional>

// A cell of the field, by column and row.
struct TCell {
    int Column = 0;
    int Row = 0;
};

// The main game's field of 20 columns by 14 rows and its counters: what the
// rules know, with nothing of pixels or time. Its fields are dealt, and its
// reveals picked, from the random source handed in.
class TField {
public:
    static constexpr int FieldColumns = 20;
    static constexpr int FieldRows = 14;
    static constexpr int FieldCells = FieldColumns * FieldRows;
    static constexpr int RevealCount = 9;

    using TGrid = TBrickGrid<FieldColumns + 1, FieldRows + 1>;
    using TFrames = TGridFrames<TGrid>;

    explicit TField(TRandomSource& random) : FRandom(random) {}

    // Empty, with every counter at 0.
    void Clear();
    void Fill(int colourCount);
    void ResetScore();
    // The player's press on a cell (the border included): removes its group
    // and lets the field settle; the field after each pass of the falls and
    // closings, and once more at the end. Nothing when the cell is no group,
    // or when the press hit no cell.
    TFrames Press(std::optional<TCell> cell);
    // Gravity, one row per pass, until nothing moves.
    void Fall(TFrames& frames);
    // Empty columns closed towards column 0, one at a time.
    void CloseColumns(TFrames& frames);
    bool HasMoves() const;
    void CycleColours();
    // The reveal of the next level start, 0 .. RevealCount - 1.
    int PickReveal() { return FRandom.Below(RevealCount); }

    std::int32_t Score() const { return FPresses.Total; }
    std::int32_t LastScore() const { return FPresses.Last; }
    std::int32_t Removed() const { return FPresses.Removed; }
    // The columns from column 0 that may still hold bricks.
    std::int32_t Columns() const { return FColumns; }
    std::int32_t ColourCount() const { return FColourCount; }

    const TGrid& Grid() const { return FCell; }
    std::uint8_t Cell(int column, int row) const { return FCell(column, row); }
    void SetCell(int column, int row, std::uint8_t colour) { FCell(column, row) = colour; }

private:
    TRandomSource& FRandom;
    TPressScore FPresses;
    std::int32_t FColourCount = 0;
    std::int32_t FColumns = 0;
    TGrid FCell;
};
