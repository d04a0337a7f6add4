/*
 * Paints the bitmaps of one skin and writes them, with a matching blokkari.ini, into skins/night.
 * RenderNightSkin drives it: each picture function here paints on a Blank image, ends its painter
 * and returns the result flattened through KeyedPicture, OpaquePicture or SkinIcon, so that no
 * bitmap depends on alpha. The constants at the top feed both the painting and Description, which
 * keeps the places drawn into the background and those written to the ini in step.
 */
#include "Art.h"
#include "SkinArt.h"
#include "SkinOrnaments.h"
#include "SkinSounds.h"

#include <QLinearGradient>

// The night skin: a smaller starry window with four glowing colours of
// 20-pixel bricks and numbers drawn from digit pictures, and notes of its own
// that show its bricks. It names the default skin as its base and borrows the
// buttons and the sounds from it.
namespace {

constexpr int Width = 600;
constexpr int Height = 384;
constexpr int Cell = 20;
constexpr int Margin = 6;
// With its margins the field measures 20 * 20 + 2 * 6 = 412 by 14 * 20 + 2 * 6 = 292. It ends at x
// 426, ten pixels left of the panel, and shares the panel's top at 78 and bottom at 370.
const QPoint FieldAt(14, 78);
const QRectF PanelArea(436, 78, 154, 292);
// Room for eight digits of DigitSize: 8 * 16 = 128.
const QRect ScorePlace(450, 106, 128, 24);
const QRect LevelPlace(450, 160, 128, 24);
const QSize DigitSize(16, 24);
const QPoint NewGameAt(439, 200);
const QPoint HighScoreAt(439, 240);
const QPoint AboutAt(439, 280);
const QPoint MinimizeAt(542, 14);
const QPoint CloseAt(570, 14);
const QSize CometSize(72, 40);
// Lies wholly inside the panel, which is why Comet uses PanelFill as its matte.
const QPoint CometAt(448, 322);
const QPoint CometAtLevel2(300, 20);

const QColor SkyTop(10, 12, 36);
const QColor SkyBottom(28, 22, 62);
const QColor PanelFill(22, 24, 56);
const QColor PanelEdge(86, 80, 150);
// Fills the number strips and is also the matte of the digits, so that their soft edges blend into
// the strip. Both uses need the same colour.
const QColor StripFill(8, 8, 26);
const QColor CaptionInk(190, 180, 240);
const QColor DigitInk(150, 235, 255);
const QColor CellLight(27, 32, 62);
const QColor CellDark(22, 27, 54);
const QColor FieldFrame(54, 58, 110);

// Built on the first call and shared afterwards. The order matters: a colour's index sets its
// place in the brick strip and its emblem, and the number of colours goes into the ini as SQUARES.
const std::vector<QColor>& BrickColours()
{
    static const std::vector<QColor> colours = {
        QColor(75, 42, 138), QColor(208, 67, 110), QColor(59, 210, 192), QColor(245, 230, 168)};
    return colours;
}

QImage Background()
{
    QImage painting = Blank(Width, Height);
    QPainter painter(&painting);
    QLinearGradient sky(0, 0, 0, Height);
    sky.setColorAt(0, SkyTop);
    sky.setColorAt(1, SkyBottom);
    painter.fillRect(painting.rect(), sky);
    PaintStarField(painter, QRectF(0, 0, Width, Height), 140);
    PaintMoon(painter, QRectF(372, 6, 60, 60));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 120));
    // The field's shadow, four pixels right and down. Grid is placed at FieldAt itself, so only
    // the right and lower edges of the shadow stay in view.
    painter.drawRoundedRect(QRectF(FieldAt, QSizeF(20 * Cell + 2 * Margin, 14 * Cell + 2 * Margin)).translated(4, 4), 4, 4);
    PaintTitle(painter, QPointF(18, 56), 42, BrickColours());
    // The panel comes before the number places, or its fill would cover them.
    PaintPanel(painter, PanelArea, PanelFill, PanelEdge);
    PaintNumberPlace(painter, QStringLiteral("Score"), ScorePlace, CaptionInk, StripFill);
    PaintNumberPlace(painter, QStringLiteral("Level"), LevelPlace, CaptionInk, StripFill);
    painter.end();
    return OpaquePicture(painting, SkyBottom);
}

// Ten digits 0..9 of equal width, glowing on the number strip.
QImage Digits()
{
    QImage painting = Blank(10 * DigitSize.width(), DigitSize.height());
    QPainter painter(&painting);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(ArtFont(DigitSize.height() - 3, true));
    for (int digit = 0; digit < 10; ++digit) {
        const QRect box(digit * DigitSize.width(), 0, DigitSize.width(), DigitSize.height());
        // An alpha of 150 is above the see-through limit in Flatten, so the glow survives as a
        // blend with StripFill instead of turning into the key colour.
        painter.setPen(QColor(60, 120, 255, 150));
        painter.drawText(box.translated(1, 1), Qt::AlignCenter, QString::number(digit));
        painter.setPen(DigitInk);
        painter.drawText(box, Qt::AlignCenter, QString::number(digit));
    }
    painter.end();
    return KeyedPicture(painting, StripFill);
}

QImage Comet()
{
    QImage painting = Blank(CometSize.width(), CometSize.height());
    QPainter painter(&painting);
    PaintComet(painter, QRectF(QPointF(0, 0), CometSize));
    painter.end();
    return KeyedPicture(painting, PanelFill);
}

QImage Icon()
{
    QImage painting = Blank(32, 16);
    QPainter painter(&painting);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(SkyBottom);
    painter.drawRoundedRect(QRectF(0.5, 0.5, 31, 15), 3, 3);
    PaintStarField(painter, QRectF(2, 2, 28, 12), 6);
    PaintMoon(painter, QRectF(17, 1, 14, 14));
    PaintBrick(painter, QRect(3, 5, 8, 8), BrickColours()[2], 2);
    painter.end();
    return SkinIcon(painting);
}

std::string Description()
{
    const QString key = ColourValue(SkinKey);
    // Each arg call fills the lowest markers left: the key goes to every %1, the brick count 4 to
    // %2, the margin to both %3, and the last call fills %4 to %9 in one pass. NEWGAME becomes
    // 439,200.
    const QString text = QStringLiteral(
        "; Blokkari at night: borrows its buttons and sounds from the default skin.\n"
        "[squares]\nBASE=default\nINVISIBLE=%1\nSQUARES=%2\nOFFSET=%3,%3\n\n"
        "[images]\nINVISIBLE=%1\nGrid=%4\nNEWGAME=%5\nHISCORE=%6\nABOUT=%7\nMINIMIZE=%8\nCLOSE=%9\n")
        .arg(key).arg(BrickColours().size()).arg(Margin).arg(PlaceValue(FieldAt), PlaceValue(NewGameAt),
                                                             PlaceValue(HighScoreAt), PlaceValue(AboutAt),
                                                             PlaceValue(MinimizeAt), PlaceValue(CloseAt));
    const QString rest = QStringLiteral(
        "Comet=%1\n\n[entryfields]\nSCORE=%2\nLEVEL=%3\nBITMAP=%4\n\n")
        .arg(PlaceValue(CometAt), BoundsValue(ScorePlace), BoundsValue(LevelPlace), key);
    const QString levels = QStringLiteral(
        "\n; The comet crosses the sky from level 2 on; each new game brings it back.\n"
        "[LEVEL_1]\nMOVE=Comet,%1\n\n[LEVEL_2]\nMOVE=Comet,%2\n")
        .arg(PlaceValue(CometAt), PlaceValue(CometAtLevel2));
    // The line break that opens the levels keeps their comment off the last line of AudioSection.
    return (text + rest).toStdString() + AudioSection() + levels.toStdString();
}

void RenderNightSkin(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "skins" / "night";
    std::filesystem::create_directories(folder);
    SaveBitmap(Background(), folder / "bg.bmp");
    SaveBitmap(BrickStrip(BrickColours(), Cell, CellLight), folder / "squares.bmp");
    SaveBitmap(FieldPicture(Cell, Margin, CellLight, CellDark, FieldFrame), folder / "Grid.bmp");
    SaveBitmap(Digits(), folder / "numbers.bmp");
    SaveBitmap(Comet(), folder / "Comet.bmp");
    SaveBitmap(NotePicture(QStringLiteral("Next Level!"), QColor(70, 62, 160), QColor(24, 20, 70), BrickColours()),
               folder / "nxtlevel.bmp");
    SaveBitmap(NotePicture(QStringLiteral("Game Over!"), QColor(140, 46, 104), QColor(46, 14, 44), BrickColours()),
               folder / "gameover.bmp");
    SaveBitmap(Icon(), folder / "sm_icon.bmp");
    SaveText(Description(), folder / "blokkari.ini");
}

const ArtRegistration Registration("night skin", RenderNightSkin);

}
