#pragma once

#include "rules/TBoard.h"

// The keyboard's place on the field: hidden until the first arrow key, which
// shows it in the middle of the field; then the arrows move it one cell and
// Home and End send it to the first and last column, always inside the field.
class TFieldCursor {
public:
    enum TMove { cmLeft, cmRight, cmUp, cmDown, cmHome, cmEnd };

    void Move(TMove move);
    // The mouse took over the field.
    void Hide() { FVisible = false; }

    bool Visible() const { return FVisible; }
    int Column() const { return FColumn; }
    int Row() const { return FRow; }

private:
    bool FVisible = false;
    int FColumn = TBoard::FieldColumns / 2;
    int FRow = TBoard::FieldRows / 2;
};
