/*
 * Paints four small pictures with QPainter and saves each as a PNG under PicturesFolder(root). The
 * registration object at the bottom hands over RenderHighScorePictures, which runs one Render
 * function per picture; each of those gives SaveAtBothScales a base size, a paint function and a
 * target path. The paint functions work in base-size coordinates and set pen and brush as they go,
 * because nothing here restores the painter's state. DrawGlobe serves two pictures, alone and as a
 * badge on the list symbol.
 */
#include "Art.h"
#include "ArtKit.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <filesystem>

// The pictures of the high-score window: a floppy disk for "Save", a small
// globe for "Sync high scores", the link to the server's tables and the
// close window button.
namespace {

const QColor Ink(40, 40, 56);

void DrawFloppy(QPainter& painter)
{
    painter.setPen(QPen(Ink, 1));
    QPainterPath body;
    body.moveTo(2, 2);
    body.lineTo(25, 2);
    body.lineTo(29, 6);
    body.lineTo(29, 29);
    body.lineTo(2, 29);
    body.closeSubpath();
    painter.setBrush(QColor(46, 84, 160));
    painter.drawPath(body);
    painter.setBrush(QColor(200, 204, 212));
    painter.drawRect(8, 2, 14, 9);
    painter.setBrush(QColor(46, 84, 160));
    painter.drawRect(17, 3, 3, 6);
    painter.setBrush(QColor(248, 248, 240));
    painter.drawRect(6, 15, 19, 13);
    painter.setPen(QPen(QColor(150, 150, 170), 1));
    for (int y = 19; y <= 25; y += 3)
        painter.drawLine(9, y, 22, y);
}

// The radius comes from the width alone, so the ball should be square. Both land patches are sized
// from it and stay inside the rim: the left one is centred 0.43 r from the middle and reaches at
// most 0.35 r further.
void DrawGlobe(QPainter& painter, const QRectF& ball)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(70, 140, 215));
    painter.drawEllipse(ball);
    painter.setBrush(QColor(80, 170, 80));
    const QPointF c = ball.center();
    const double r = ball.width() / 2;
    painter.drawEllipse(QPointF(c.x() - r * 0.35, c.y() - r * 0.25), r * 0.35, r * 0.3);
    painter.drawEllipse(QPointF(c.x() + r * 0.3, c.y() + r * 0.35), r * 0.3, r * 0.35);
    // The brush goes off before the rim and the meridian, or these ellipses would paint over the
    // land.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(20, 50, 110), 1));
    painter.drawEllipse(ball);
    painter.drawEllipse(QRectF(c.x() - r * 0.45, ball.top(), r * 0.9, ball.height()));
    painter.drawLine(QPointF(ball.left(), c.y()), QPointF(ball.right(), c.y()));
}

void DrawListSymbol(QPainter& painter)
{
    painter.setPen(QPen(Ink, 1));
    painter.setBrush(QColor(250, 250, 250));
    painter.drawRect(2, 3, 22, 26);
    for (int row = 0; row < 4; ++row) {
        const int y = 8 + row * 5;
        painter.setBrush(QColor(200, 40, 40));
        painter.drawRect(5, y - 1, 2, 2);
        painter.drawLine(10, y, 21, y);
    }
    // Drawn last, so that the globe covers the sheet's lower right corner and the ends of the two
    // lower rows, at y 18 and 23.
    DrawGlobe(painter, QRectF(15, 17, 13, 13));
}

void RenderFloppy(const std::filesystem::path& root)
{
    SaveAtBothScales({32, 32}, DrawFloppy, PicturesFolder(root) / "hiscore-save.png");
}

void RenderGlobe(const std::filesystem::path& root)
{
    SaveAtBothScales({16, 16}, [](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        DrawGlobe(painter, QRectF(1, 1, 14, 14));
    }, PicturesFolder(root) / "hiscore-sync.png");
}

void PaintInternetHighScores(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    DrawListSymbol(painter);
    painter.setFont(ArtFont(12, true));
    painter.setPen(QColor(0, 0, 160));
    // The box takes the rest of the 144-pixel width, 34 + 110, and the words may wrap inside it.
    painter.drawText(QRect(34, 0, 110, 32), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                     QStringLiteral("Internet High Scores"));
}

void RenderInternetHighScores(const std::filesystem::path& root)
{
    SaveAtBothScales({144, 32}, PaintInternetHighScores, PicturesFolder(root) / "hiscore-internet.png");
}

void PaintCloseWindow(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(170, 30, 30), 2));
    painter.drawLine(3, 4, 11, 12);
    painter.drawLine(11, 4, 3, 12);
    // The largest size at which the words fit beside the cross.
    int pixelSize = 11;
    // Shrinks one pixel at a time from 11. The limit of 60 leaves 2 pixels spare in the 62-pixel
    // text box, and 7 is the floor, used even when the words are still wider.
    while (pixelSize > 7 && QFontMetrics(ArtFont(pixelSize, false)).horizontalAdvance(QStringLiteral("close window")) > 60)
        --pixelSize;
    painter.setFont(ArtFont(pixelSize, false));
    painter.setPen(Ink);
    painter.drawText(QRect(14, 0, 62, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("close window"));
}

void RenderCloseWindow(const std::filesystem::path& root)
{
    SaveAtBothScales({76, 16}, PaintCloseWindow, PicturesFolder(root) / "hiscore-close.png");
}

void RenderHighScorePictures(const std::filesystem::path& root)
{
    RenderFloppy(root);
    RenderGlobe(root);
    RenderInternetHighScores(root);
    RenderCloseWindow(root);
}

const ArtRegistration Registration("high-score window pictures", RenderHighScorePictures);

}
