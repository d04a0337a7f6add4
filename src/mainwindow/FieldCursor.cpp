#include "mainwindow/newMain.h"

#include <algorithm>
#include <iterator>
#include <optional>

// The field's cursor for playing without the mouse: a frame on the inside of
// the cell's edge, black on light pixels and white on dark ones, so that it
// stands out on every brick.

namespace {

constexpr int CursorWidth = 2;

// Each field key with the cursor's move; Return and Enter have none: they press.
struct TFieldKey {
    int Key;
    std::optional<TFieldCursor::TMove> Move;
};

constexpr TFieldKey FieldKeys[] = {
    {Qt::Key_Left, TFieldCursor::cmLeft}, {Qt::Key_Right, TFieldCursor::cmRight},
    {Qt::Key_Up, TFieldCursor::cmUp},     {Qt::Key_Down, TFieldCursor::cmDown},
    {Qt::Key_Home, TFieldCursor::cmHome}, {Qt::Key_End, TFieldCursor::cmEnd},
    {Qt::Key_Return, std::nullopt},       {Qt::Key_Enter, std::nullopt},
};

const TFieldKey* FindFieldKey(int key)
{
    const auto found = std::ranges::find(FieldKeys, key, &TFieldKey::Key);
    return found == std::end(FieldKeys) ? nullptr : found;
}

}

bool TForm4::IsFieldKey(int key)
{
    return FindFieldKey(key) != nullptr;
}

void TForm4::FormKeyDown(int key)
{
    const TFieldKey* fieldKey = FindFieldKey(key);
    if (fieldKey == nullptr)
        return;
    if (fieldKey->Move)
        FCursor.Move(*fieldKey->Move);
    else
        PressAtCursor();
}

// Exactly what a click at the centre of the cell does.
void TForm4::PressAtCursor()
{
    if (!FCursor.Visible() || !Board().HasPictures())
        return;
    const TRect cell = Board().CellRect(FCursor.Column(), FCursor.Row());
    const int x = AddCoordinates(cell.Left, cell.Width() / 2);
    const int y = AddCoordinates(cell.Top, cell.Height() / 2);
    FormMouseDown(x, y);
    FormMouseUp(x, y);
}

void TForm4::ShowCursor()
{
    if (FCursorShown || !FCursor.Visible() || !Board().HasPictures())
        return;
    FCanvas.ShowFrame(Board().CellRect(FCursor.Column(), FCursor.Row()), CursorWidth);
    FCanvas.Flush();
    FCursorShown = true;
}

void TForm4::EraseCursor()
{
    if (!FCursorShown)
        return;
    FCanvas.EraseFrame();
    FCanvas.Flush();
    FCursorShown = false;
}
