#pragma once

#include "rules/BrickGrid.h"
#include "rules/Graphics.h"

#include <cstdint>

// The playing field of 20 columns by 14 rows, its counters, and its drawing.
class TBoard {
public:
    static constexpr int FieldColumns = 20;
    static constexpr int FieldRows = 14;
    static constexpr int FieldCells = FieldColumns * FieldRows;
    // Never equals a colour: the cell is drawn by the next Draw.
    static constexpr std::uint8_t MustRedraw = 255;
    static constexpr int RevealCount = 9;

    using TGrid = TBrickGrid<FieldColumns + 1, FieldRows + 1>;

    TBoard() { Clear(); }

    // Rules.
    void Clear();
    void Fill(int colourCount);
    void ResetScore();
    void ClickAt(ICanvas& canvas, int x, int y);
    int RemoveGroup(int column, int row);
    void Fall(ICanvas& canvas);
    void CloseColumns(ICanvas& canvas);
    bool HasMoves() const;
    void CycleColours();

    std::int32_t Score() const { return FPresses.Total; }
    std::int32_t LastScore() const { return FPresses.Last; }
    std::int32_t Removed() const { return FPresses.Removed; }

    // Drawing.
    void SetGraphics(const IBitmap* fieldBitmap, const IImageList* images, int left, int top,
                     int bitmapLeft, int bitmapTop);
    void Draw(ICanvas& canvas);
    void InvalidateAll();
    void RememberShown();
    // Erases the field and reveals it with one of the reveals, picked at random.
    void DrawLevelStart(ICanvas& canvas);
    // The same with the reveal given by its number, 0..RevealCount - 1.
    void DrawLevelStart(ICanvas& canvas, int reveal);

    // The field as the rules see it, for the game's own windows and for tests.
    std::uint8_t Cell(int column, int row) const { return FCell(column, row); }
    void SetCell(int column, int row, std::uint8_t colour) { FCell(column, row) = colour; }
    std::uint8_t Shown(int column, int row) const { return FShown(column, row); }
    std::int32_t Columns() const { return FColumns; }
    std::int32_t ColourCount() const { return FColourCount; }

    // Where cell (column, row) lies on the window; only with brick pictures.
    TRect CellRect(int column, int row) const;
    bool HasPictures() const { return FImages != nullptr; }

private:
    void DrawCell(ICanvas& canvas, int column, int row);
    void EraseCell(ICanvas& canvas, int column, int row);
    void DrawBrick(ICanvas& canvas, int column, int row, int fieldRow);
    void RunReveal(ICanvas& canvas, int reveal);
    void RevealColumns(ICanvas& canvas);
    void RevealRows(ICanvas& canvas, bool topDown);
    void RevealDiagonals(ICanvas& canvas, bool fromTopRight);
    void RevealSpiral(ICanvas& canvas);
    void RevealColours(ICanvas& canvas);
    void RevealFronts(ICanvas& canvas);
    void RevealRollingStrip(ICanvas& canvas);
    void DrawDiagonal(ICanvas& canvas, int step);
    void DrawRow(ICanvas& canvas, int row, int fieldRow);
    void DrawField(ICanvas& canvas);

    const IBitmap* FFieldBitmap = nullptr;
    const IImageList* FImages = nullptr;
    std::int32_t FOriginX = 0;
    std::int32_t FOriginY = 0;
    std::int32_t FBitmapX = 0;
    std::int32_t FBitmapY = 0;

    TPressScore FPresses;
    std::int32_t FColourCount = 0;
    std::int32_t FColumns = 0;
    TGrid FShown;
    TGrid FCell;
};
