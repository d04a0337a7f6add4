#pragma once

#include "rules/Graphics.h"
#include "rules/TAnimation.h"
#include "rules/TField.h"
#include "rules/TFieldView.h"

#include <cstdint>

// The main game's board: its field, the field's view on the window, and the
// animations between them. A press and a level start hand back the animation
// that shows them, for the game to play.
class TBoard {
public:
    static constexpr int FieldColumns = TField::FieldColumns;
    static constexpr int FieldRows = TField::FieldRows;
    static constexpr int FieldCells = TField::FieldCells;
    static constexpr int RevealCount = TField::RevealCount;
    static constexpr std::uint8_t MustRedraw = TFieldView::MustRedraw;

    using TGrid = TField::TGrid;

    explicit TBoard(TRandomSource& random) : FField(random) {}

    // Rules.
    void Clear();
    void Fill(int colourCount);
    void ResetScore() { FField.ResetScore(); }
    // The player's press at a client point: removes and scores the group
    // there at once; the falls and closings that show it.
    TAnimation ClickAt(ICanvas& canvas, int x, int y);
    bool HasMoves() const { return FField.HasMoves(); }
    void CycleColours() { FField.CycleColours(); }

    std::int32_t Score() const { return FField.Score(); }
    std::int32_t LastScore() const { return FField.LastScore(); }
    std::int32_t Removed() const { return FField.Removed(); }

    // Drawing.
    void SetGraphics(const IBitmap* fieldBitmap, const IImageList* images, int left, int top,
                     int bitmapLeft, int bitmapTop);
    void Draw(ICanvas& canvas) { FView.Draw(canvas, FField.Grid()); }
    void Redraw(ICanvas& canvas) const { FView.Redraw(canvas); }
    void InvalidateAll() { FView.InvalidateAll(); }
    void RememberShown() { FView.RememberShown(FField.Grid()); }
    // The field erased and revealed by one of the reveals, picked at random.
    TAnimation DrawLevelStart(ICanvas& canvas);
    // The same with the reveal given by its number, 0..RevealCount - 1.
    TAnimation DrawLevelStart(ICanvas& canvas, int reveal);

    // The field as the rules see it, for the game's own windows and for tests.
    std::uint8_t Cell(int column, int row) const { return FField.Cell(column, row); }
    void SetCell(int column, int row, std::uint8_t colour) { FField.SetCell(column, row, colour); }
    std::uint8_t Shown(int column, int row) const { return FView.Shown(column, row); }
    std::int32_t Columns() const { return FField.Columns(); }
    std::int32_t ColourCount() const { return FField.ColourCount(); }

    // Where cell (column, row) lies on the window; only with brick pictures.
    TRect CellRect(int column, int row) const { return FView.CellRect(column, row); }
    bool HasPictures() const { return FView.HasPictures(); }

private:
    TField FField;
    TFieldView FView;
};
