#include "rules/TReveal.h"

#include <utility>

namespace {

constexpr int Columns = TField::FieldColumns;
constexpr int Rows = TField::FieldRows;

// The steps of a reveal as they are written down: cells drawn, then a pause
// that ends the step.
class TRevealPlan {
public:
    explicit TRevealPlan(const TField::TGrid& cells) : FCells(cells) { FFrames.emplace_back(); }

    // The brick of field cell (column, fieldRow) at the place of cell (column, row).
    void Brick(int column, int row, int fieldRow)
    {
        const std::uint8_t colour = FCells(column, fieldRow);
        if (colour != 0)
            FFrames.back().Bricks.push_back({column, row, colour});
    }
    void Cell(int column, int row) { Brick(column, row, row); }
    // Field row fieldRow of every column at screen row row.
    void Row(int row, int fieldRow)
    {
        for (int column = 0; column < Columns; ++column)
            Brick(column, row, fieldRow);
    }
    // The cells (step - k, 13 - k) for k = 0..step that lie in the field.
    void Diagonal(int step)
    {
        for (int k = 0; k <= step; ++k) {
            const int column = step - k;
            const int row = Rows - 1 - k;
            if (column < Columns && row >= 0)
                Cell(column, row);
        }
    }
    // Every brick at its place, row by row from the top.
    void Field()
    {
        for (int row = 0; row < Rows; ++row)
            Row(row, row);
    }
    void Pause(int milliseconds)
    {
        FFrames.back().Pause = milliseconds;
        FFrames.emplace_back();
    }
    std::uint8_t Colour(int column, int row) const { return FCells(column, row); }

    // The steps, without the empty one that follows the last pause.
    std::vector<TRevealFrame> Frames() &&
    {
        if (FFrames.back().Bricks.empty())
            FFrames.pop_back();
        return std::move(FFrames);
    }

private:
    const TField::TGrid& FCells;
    std::vector<TRevealFrame> FFrames;
};

void RevealColumns(TRevealPlan& plan)
{
    for (int column = 0; column < Columns; ++column) {
        for (int row = 0; row < Rows; ++row)
            plan.Cell(column, row);
        plan.Pause(10);
    }
}

void RevealRows(TRevealPlan& plan, bool topDown)
{
    for (int step = 0; step < Rows; ++step) {
        const int row = topDown ? step : Rows - 1 - step;
        plan.Row(row, row);
        plan.Pause(15);
    }
}

// Step d draws the cells with column - row = d - 13.
void RevealDiagonals(TRevealPlan& plan, bool fromTopRight)
{
    const int last = fromTopRight ? 34 : 33;
    for (int step = 0; step <= last; ++step) {
        plan.Diagonal(fromTopRight ? last - step : step);
        plan.Pause(10);
    }
}

// Down the left column, along the bottom, up the right, along the top, and so
// on inwards; a pause at each turn only. The cell at a turn is drawn twice.
void RevealSpiral(TRevealPlan& plan)
{
    int x = 0, y = 0, dx = 0, dy = 1;
    int minX = 0, minY = -1, maxX = Columns, maxY = Rows;
    while (minX != maxX && minY != maxY) {
        plan.Cell(x, y);
        if (dx != 0) {
            x += dx;
            if (x != maxX && x != minX)
                continue;
            dx = 0;
            dy = y == maxY ? -1 : 1;
            if (x == maxX)
                maxX = --x;
            else
                minX = ++x;
        } else {
            y += dy;
            if (y != maxY && y != minY)
                continue;
            dy = 0;
            dx = x == maxX ? -1 : 1;
            if (y == maxY)
                maxY = --y;
            else
                minY = ++y;
        }
        plan.Pause(8);
    }
}

void RevealColours(TRevealPlan& plan, int colourCount)
{
    for (int colour = 1; colour <= colourCount; ++colour) {
        for (int column = 0; column < Columns; ++column) {
            for (int row = 0; row < Rows; ++row)
                if (plan.Colour(column, row) == colour)
                    plan.Cell(column, row);
            plan.Pause(2);
        }
        plan.Pause(100);
    }
}

// A front from the bottom-left corner and one from the top-right corner; both
// draw the middle diagonal in the last step.
void RevealFronts(TRevealPlan& plan)
{
    for (int step = 0; step <= 17; ++step) {
        plan.Diagonal(step);
        plan.Diagonal(34 - step);
        plan.Pause(15);
    }
}

// Screen row l of step k shows field row (28 - l - k) mod 15; field row 14 is
// the empty border, so that screen row keeps what it showed.
void RevealRollingStrip(TRevealPlan& plan)
{
    for (int step = 0; step <= Rows; ++step) {
        for (int line = 0; line < step; ++line)
            plan.Row(line, (28 - line - step) % (Rows + 1));
        plan.Pause(30);
    }
    plan.Field();
}

}

std::vector<TRevealFrame> RevealFrames(int reveal, const TField::TGrid& cells, int colourCount)
{
    TRevealPlan plan(cells);
    switch (reveal) {
    case 0: RevealColumns(plan); break;
    case 1: RevealRows(plan, true); break;
    case 2: RevealDiagonals(plan, true); break;
    case 3: RevealSpiral(plan); break;
    case 4: RevealColours(plan, colourCount); break;
    case 5: RevealFronts(plan); break;
    case 6: RevealRows(plan, false); break;
    case 7: RevealRollingStrip(plan); break;
    case 8: RevealDiagonals(plan, false); break;
    default: plan.Field(); break;
    }
    return std::move(plan).Frames();
}
