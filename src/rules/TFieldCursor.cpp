/*
 * Keeps a keyboard cursor within the field as keys move it.
 */
#include "rules/TFieldCursor.h"

#include <algorithm>

void TFieldCursor::Move(TMove move)
{
    // The key that brings the cursor into view does not move it: it appears at column 10, row 7,
    // also after Hide.
    if (!FVisible) {
        FVisible = true;
        FColumn = TBoard::FieldColumns / 2;
        FRow = TBoard::FieldRows / 2;
        return;
    }
    switch (move) {
    case cmLeft: --FColumn; break;
    case cmRight: ++FColumn; break;
    case cmUp: --FRow; break;
    case cmDown: ++FRow; break;
    case cmHome: FColumn = 0; break;
    case cmEnd: FColumn = TBoard::FieldColumns - 1; break;
    }
    // An arrow at the edge steps out to -1 or 20 and is brought back here.
    FColumn = std::clamp(FColumn, 0, TBoard::FieldColumns - 1);
    FRow = std::clamp(FRow, 0, TBoard::FieldRows - 1);
}
