#pragma once

#include "rules/TAnimation.h"
#include "rules/TRandomSource.h"

#include <array>
#include <cstdint>
#include <vector>

// A field of bricks stored column by column, with one empty border column at
// the right and one empty border row at the bottom, so that neighbour tests at
// the high edges read an empty cell. 0 is empty, 1.. are colours.
// The main board and the mini-game's board share these rules.
template <int Columns, int Rows>
class TBrickGrid {
public:
    static constexpr int LastColumn = Columns - 1; // the border column
    static constexpr int LastRow = Rows - 1;       // the border row

    std::uint8_t& operator()(int column, int row) { return FCells[Index(column, row)]; }
    std::uint8_t operator()(int column, int row) const { return FCells[Index(column, row)]; }

    void Empty() { FCells.fill(0); }

    // Every cell of the field set to the value; the border stays as it is.
    void SetField(std::uint8_t value)
    {
        for (int column = 0; column < LastColumn; ++column)
            for (int row = 0; row < LastRow; ++row)
                (*this)(column, row) = value;
    }

    // A new field from the random source, column by column, each column top
    // to bottom. Fewer than one colour deals an empty field instead of
    // dividing by zero.
    void Deal(int colourCount, TRandomSource& random)
    {
        for (int column = 0; column < LastColumn; ++column)
            for (int row = 0; row < LastRow; ++row)
                (*this)(column, row) = colourCount < 1 ? 0 : static_cast<std::uint8_t>(random.Below(colourCount) + 1);
    }

    // A brick can be removed only with a same-coloured orthogonal neighbour.
    bool HasSameNeighbour(int column, int row) const
    {
        const std::uint8_t colour = (*this)(column, row);
        return (column > 0 && (*this)(column - 1, row) == colour)
            || (row > 0 && (*this)(column, row - 1) == colour)
            || (column < LastColumn && (*this)(column + 1, row) == colour)
            || (row < LastRow && (*this)(column, row + 1) == colour);
    }

    // A press takes off the brick's group only when the brick has a partner.
    bool IsGroup(int column, int row) const { return (*this)(column, row) != 0 && HasSameNeighbour(column, row); }

    // Depth-first removal of the group holding the cell; returns its size.
    int RemoveGroup(int column, int row)
    {
        const std::uint8_t colour = (*this)(column, row);
        if (colour == 0)
            return 0;
        return RemoveColour(column, row, colour);
    }

    // True when some brick of the field matches the cell below or to its right.
    bool HasMoves() const
    {
        for (int column = 0; column < LastColumn; ++column)
            for (int row = 0; row < LastRow; ++row) {
                const std::uint8_t colour = (*this)(column, row);
                if (colour != 0
                    && (colour == (*this)(column, row + 1) || colour == (*this)(column + 1, row)))
                    return true;
            }
        return false;
    }

    // One bottom-up pass of gravity over every column: each brick with a gap
    // below drops by one row. Returns whether anything moved.
    bool FallOnce()
    {
        bool moved = false;
        for (int column = 0; column < LastColumn; ++column)
            for (int row = LastRow - 1; row > 0; --row)
                if ((*this)(column, row) == 0 && (*this)(column, row - 1) != 0) {
                    (*this)(column, row) = (*this)(column, row - 1);
                    (*this)(column, row - 1) = 0;
                    moved = true;
                }
        return moved;
    }

    bool ColumnEmpty(int column) const
    {
        for (int row = 0; row < LastRow; ++row)
            if ((*this)(column, row) != 0)
                return false;
        return true;
    }

    // Columns column + 1 .. the border move one place left; the empty border
    // column supplies the column that enters at the right.
    void CloseColumn(int column)
    {
        for (int target = column; target < LastColumn; ++target)
            for (int row = 0; row < LastRow; ++row) {
                (*this)(target, row) = (*this)(target + 1, row);
                (*this)(target + 1, row) = 0;
            }
    }

private:
    static constexpr int Index(int column, int row) { return column * Rows + row; }

    int RemoveColour(int column, int row, std::uint8_t colour)
    {
        (*this)(column, row) = 0;
        int count = 1;
        if (column > 0 && (*this)(column - 1, row) == colour)
            count += RemoveColour(column - 1, row, colour);
        if (row > 0 && (*this)(column, row - 1) == colour)
            count += RemoveColour(column, row - 1, colour);
        if (column < LastColumn && (*this)(column + 1, row) == colour)
            count += RemoveColour(column + 1, row, colour);
        if (row < LastRow && (*this)(column, row + 1) == colour)
            count += RemoveColour(column, row + 1, colour);
        return count;
    }

    std::array<std::uint8_t, Columns * Rows> FCells{};
};

// Points of a removed group of that many bricks.
constexpr std::int32_t GroupPoints(int bricks)
{
    return (bricks - 1) * (bricks - 1);
}

// What the presses of a board earned: the bricks taken off the field, the
// points of the last press, and the points of them all.
struct TPressScore {
    std::int32_t Removed = 0;
    std::int32_t Last = 0;
    std::int32_t Total = 0;

    void Add(int bricks)
    {
        Removed += bricks;
        Last = GroupPoints(bricks);
        Total += Last;
    }
};

// One frame of the falls and closings, so that each step reaches the screen.
inline constexpr int FrameMilliseconds = 16;

// The field as one step of a settling left it, and how long that stays on
// the screen before the next.
template <class Grid>
struct TGridFrame {
    Grid Cells;
    int Pause = 0;
};

template <class Grid>
using TGridFrames = std::vector<TGridFrame<Grid>>;

// An animation of passes: runs the pass until one changes nothing, with a
// frame after every pass, the last one included; a frame of a pass that
// changed something stays on the screen for a frame's time.
template <class Grid, class Pass>
void RecordPasses(const Grid& grid, Pass pass, TGridFrames<Grid>& frames)
{
    while (pass())
        frames.push_back({grid, FrameMilliseconds});
    frames.push_back({grid, 0});
}

// The frames as an animation: each drawn by draw(cells), then its pause.
template <class Grid, class DrawFrame>
TAnimation FramesAnimation(const TGridFrames<Grid>& frames, DrawFrame draw)
{
    TAnimation animation;
    for (const auto& frame : frames)
        animation.Add([draw, cells = frame.Cells] { draw(cells); }, frame.Pause);
    return animation;
}
