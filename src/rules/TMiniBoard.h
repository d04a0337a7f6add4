#pragma once

#include "rules/BrickGrid.h"
#include "rules/MiniCanvas.h"
#include "rules/TAnimation.h"
#include "rules/TRandomSource.h"

#include <algorithm>
#include <array>
#include <cstdint>

// The hidden mini-game's field: 14 x 14 bricks seen at an angle, each cell a
// diamond, the bricks piling up towards the bottom corner.
class TMiniBoard {
public:
    static constexpr int FieldSize = 14;
    static constexpr int FieldCells = FieldSize * FieldSize;
    // Never equals a colour: the cell is drawn by the next Draw.
    static constexpr std::uint8_t MustRedraw = 255;
    static constexpr TColor OutlineColour = 0xD4D4D4;
    // Indexed by cell value: empty, then the brick colours.
    static constexpr std::array<TColor, 6> Palette{0xFFFFFF, 0x008000, 0xFF0000, 0x0000FF, 0x800080, 0x000000};
    // The palette entry for a cell value; a value past the end, as from a
    // field dealt with more colours, gets the last entry, black.
    static TColor CellColour(std::uint8_t value) { return Palette[std::min<std::size_t>(value, Palette.size() - 1)]; }

    using TGrid = TBrickGrid<FieldSize + 1, FieldSize + 1>;
    using TFrames = TGridFrames<TGrid>;

    // Its fields are dealt from the random source.
    explicit TMiniBoard(TRandomSource& random) : FRandom(random) { Clear(); }

    void Clear();
    void Fill(int colourCount);
    void ResetScore();
    // The player's click: removes and scores the group there at once; the
    // falls and slides that show it, each pass drawn on the paint box, which
    // stays valid while the animation plays.
    TAnimation ClickAt(IPaintBox& paintBox, int x, int y);
    int RemoveGroup(int column, int row);
    // Gravity in the row direction, one cell per pass, until nothing moves.
    void Fall(TFrames& frames);
    // Single bricks towards column 0, one cell per pass, until nothing moves.
    void Slide(TFrames& frames);
    bool HasMoves() const;
    void Draw(IPaintBox& paintBox);
    void InvalidateAll();
    void RememberShown();

    std::int32_t Score() const { return FPresses.Total; }
    std::int32_t LastScore() const { return FPresses.Last; }
    std::int32_t Removed() const { return FPresses.Removed; }

    // The field as the rules see it, for the window and for tests.
    std::uint8_t Cell(int column, int row) const { return FCell(column, row); }
    void SetCell(int column, int row, std::uint8_t colour) { FCell(column, row) = colour; }
    std::uint8_t Shown(int column, int row) const { return FShown(column, row); }

    // The cell size for a paint box of the width; 0 draws and plays nothing.
    static int CellSize(int paintBoxWidth) { return paintBoxWidth / FieldSize; }
    // The top-left corner of the square that holds the cell's diamond.
    static TPoint CellOrigin(int column, int row, int size);

private:
    bool SlideOnce();
    void Draw(IPaintBox& paintBox, const TGrid& cells);

    TRandomSource& FRandom;
    TPressScore FPresses;
    TGrid FCell;
    TGrid FShown;
};
