#include "rules/TBoard.h"

#include <cstdlib>

void TBoard::DrawLevelStart(ICanvas& canvas)
{
    DrawLevelStart(canvas, std::rand() % RevealCount);
}

void TBoard::DrawLevelStart(ICanvas& canvas, int reveal)
{
    if (FImages == nullptr)
        return;
    for (int column = 0; column < FieldColumns; ++column)
        for (int row = 0; row < FieldRows; ++row)
            EraseCell(canvas, column, row);
    RunReveal(canvas, reveal);
    RememberShown();
    canvas.Flush();
}

void TBoard::RunReveal(ICanvas& canvas, int reveal)
{
    switch (reveal) {
    case 0: RevealColumns(canvas); break;
    case 1: RevealRows(canvas, true); break;
    case 2: RevealDiagonals(canvas, true); break;
    case 3: RevealSpiral(canvas); break;
    case 4: RevealColours(canvas); break;
    case 5: RevealFronts(canvas); break;
    case 6: RevealRows(canvas, false); break;
    case 7: RevealRollingStrip(canvas); break;
    case 8: RevealDiagonals(canvas, false); break;
    // A number without a reveal still leaves the field drawn.
    default: DrawField(canvas); break;
    }
}

void TBoard::RevealColumns(ICanvas& canvas)
{
    for (int column = 0; column < FieldColumns; ++column) {
        for (int row = 0; row < FieldRows; ++row)
            DrawCell(canvas, column, row);
        canvas.Pause(10);
    }
}

void TBoard::RevealRows(ICanvas& canvas, bool topDown)
{
    for (int step = 0; step < FieldRows; ++step) {
        const int row = topDown ? step : FieldRows - 1 - step;
        DrawRow(canvas, row, row);
        canvas.Pause(15);
    }
}

// Step d draws the cells with column - row = d - 13.
void TBoard::RevealDiagonals(ICanvas& canvas, bool fromTopRight)
{
    const int last = fromTopRight ? 34 : 33;
    for (int step = 0; step <= last; ++step) {
        DrawDiagonal(canvas, fromTopRight ? last - step : step);
        canvas.Pause(10);
    }
}

// Down the left column, along the bottom, up the right, along the top, and so
// on inwards; a pause at each turn only. The cell at a turn is drawn twice.
void TBoard::RevealSpiral(ICanvas& canvas)
{
    int x = 0, y = 0, dx = 0, dy = 1;
    int minX = 0, minY = -1, maxX = FieldColumns, maxY = FieldRows;
    while (minX != maxX && minY != maxY) {
        DrawCell(canvas, x, y);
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
        canvas.Pause(8);
    }
}

void TBoard::RevealColours(ICanvas& canvas)
{
    for (int colour = 1; colour <= FColourCount; ++colour) {
        for (int column = 0; column < FieldColumns; ++column) {
            for (int row = 0; row < FieldRows; ++row)
                if (FCell(column, row) == colour)
                    DrawCell(canvas, column, row);
            canvas.Pause(2);
        }
        canvas.Pause(100);
    }
}

// A front from the bottom-left corner and one from the top-right corner; both
// draw the middle diagonal in the last step.
void TBoard::RevealFronts(ICanvas& canvas)
{
    for (int step = 0; step <= 17; ++step) {
        DrawDiagonal(canvas, step);
        DrawDiagonal(canvas, 34 - step);
        canvas.Pause(15);
    }
}

// Screen row l of step k shows field row (28 - l - k) mod 15; field row 14 is
// the empty border, so that screen row keeps what it showed.
void TBoard::RevealRollingStrip(ICanvas& canvas)
{
    for (int step = 0; step <= FieldRows; ++step) {
        for (int line = 0; line < step; ++line)
            DrawRow(canvas, line, (28 - line - step) % (FieldRows + 1));
        canvas.Pause(30);
    }
    DrawField(canvas);
}

// The cells (step - k, 13 - k) for k = 0..step that lie in the field.
void TBoard::DrawDiagonal(ICanvas& canvas, int step)
{
    for (int k = 0; k <= step; ++k) {
        const int column = step - k;
        const int row = FieldRows - 1 - k;
        if (column < FieldColumns && row >= 0)
            DrawCell(canvas, column, row);
    }
}

// Every brick at its place, row by row from the top.
void TBoard::DrawField(ICanvas& canvas)
{
    for (int row = 0; row < FieldRows; ++row)
        DrawRow(canvas, row, row);
}

// Draws field row fieldRow of every column at screen row row.
void TBoard::DrawRow(ICanvas& canvas, int row, int fieldRow)
{
    for (int column = 0; column < FieldColumns; ++column)
        DrawBrick(canvas, column, row, fieldRow);
}
