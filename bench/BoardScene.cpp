/*
 * Builds a generated field picture, a brick strip and a shown window, so that board drawing needs
 * no skin files. The window member is already exposed when the scene's constructor body gives the
 * board its pictures and then deals it.
 */
#include "BoardScene.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <utility>

namespace {

constexpr int WindowWidth = 536, WindowHeight = 348, Cell = 24;

QImage FieldPicture()
{
    QImage picture(WindowWidth, WindowHeight, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x ^ y) % 256));
    return picture;
}

QImage BrickStrip(int colourCount)
{
    QImage strip(Cell * (colourCount + 1), Cell, QImage::Format_RGB32);
    QPainter painter(&strip);
    for (int picture = 0; picture <= colourCount; ++picture) {
        // One picture more than the colours: ten colours end at hue 300, still within the 0 to 359
        // that fromHsv takes.
        painter.fillRect(picture * Cell, 0, Cell, Cell, QColor::fromHsv(picture * 30, 200, 220));
        // Must match the mask colour given to AddMasked.
        painter.fillRect(picture * Cell, 0, 3, 3, QColor(255, 0, 255));
    }
    return strip;
}

}

TBoardWindow::TBoardWindow(std::function<void()> redraw) : canvas(this, std::move(redraw))
{
    setFixedSize(WindowWidth, WindowHeight);
    canvas.SetSize(WindowWidth, WindowHeight);
    show();
    // Exposure arrives as an event, so events are pumped until it has.
    while (windowHandle() == nullptr || !windowHandle()->isExposed())
        QApplication::processEvents();
}

void TBoardWindow::paintEvent(QPaintEvent* event)
{
    canvas.PaintEvent(event);
}

TBoardScene::TBoardScene(int colourCount) : field(FieldPicture()), bricks(Cell, Cell)
{
    bricks.AddMasked(Bitmap(BrickStrip(colourCount)), 0xFF00FF);
    board.SetGraphics(&field, &bricks, 28, 6, 0, 0);
    board.Fill(colourCount);
}
