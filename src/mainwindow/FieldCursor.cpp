#include "mainwindow/newMain.h"

// The field's cursor for playing without the mouse: a one-pixel frame on the
// cell's edge in inverted colours, which stand out on every brick.

void TForm4::FormKeyDown(int key)
{
    switch (key) {
    case Qt::Key_Left: FCursor.Move(TFieldCursor::cmLeft); break;
    case Qt::Key_Right: FCursor.Move(TFieldCursor::cmRight); break;
    case Qt::Key_Up: FCursor.Move(TFieldCursor::cmUp); break;
    case Qt::Key_Down: FCursor.Move(TFieldCursor::cmDown); break;
    case Qt::Key_Home: FCursor.Move(TFieldCursor::cmHome); break;
    case Qt::Key_End: FCursor.Move(TFieldCursor::cmEnd); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: PressAtCursor(); break;
    default: break;
    }
}

// Exactly what a click at the centre of the cell does.
void TForm4::PressAtCursor()
{
    if (!FCursor.Visible() || !Board().HasPictures())
        return;
    const TRect cell = Board().CellRect(FCursor.Column(), FCursor.Row());
    const int x = cell.Left + cell.Width() / 2;
    const int y = cell.Top + cell.Height() / 2;
    FormMouseDown(x, y);
    FormMouseUp(x, y);
}

void TForm4::ShowCursor()
{
    if (FCursorShown || !FCursor.Visible() || !Board().HasPictures())
        return;
    FCanvas.InvertFrame(Board().CellRect(FCursor.Column(), FCursor.Row()));
    FCanvas.Flush();
    FCursorShown = true;
}

void TForm4::EraseCursor()
{
    if (!FCursorShown)
        return;
    FCanvas.InvertFrame(Board().CellRect(FCursor.Column(), FCursor.Row()));
    FCanvas.Flush();
    FCursorShown = false;
}
