#pragma once

#include "rules/TBoard.h"
#include "rules/TMiniBoard.h"

#include <cstdint>

// Every cell of the field takes the colour pattern(column, row) gives it.
template <typename Board, typename Pattern>
void FillCells(Board& board, int columns, int rows, Pattern pattern)
{
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < rows; ++row)
            board.SetCell(column, row, static_cast<std::uint8_t>(pattern(column, row)));
}

template <typename Pattern>
void FillField(TBoard& board, Pattern pattern)
{
    FillCells(board, TBoard::FieldColumns, TBoard::FieldRows, pattern);
}

template <typename Pattern>
void FillField(TMiniBoard& board, Pattern pattern)
{
    FillCells(board, TMiniBoard::FieldSize, TMiniBoard::FieldSize, pattern);
}

// Colours 1 and 2 as on a chessboard: no two neighbours alike, no move left.
inline int Chequered(int column, int row)
{
    return 1 + (column + row) % 2;
}

// One colour everywhere: a single press clears the field.
inline auto AllOf(int colour)
{
    return [colour](int, int) { return colour; };
}
