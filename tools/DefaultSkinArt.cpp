/*
 * Paints the pictures of the default skin and writes them, with the description that places them,
 * into skins/default. The constants for places and sizes feed both the painting and the
 * description, so moving a part here moves it in both. Registration at the end hands the renderer
 * to the generator, which calls it once main runs; by then the colours and places defined in this
 * file are initialised.
 */
#include "Art.h"
#include "DefaultSkin.h"
#include "SkinArt.h"
#include "SkinOrnaments.h"
#include "SkinSounds.h"

#include <QLinearGradient>
#include <QRadialGradient>

// The default skin: a deep blue window with the title on top, a light field
// of 24-pixel bricks in five colours, and a panel with the numbers and the
// buttons on the right. Its description file is written from the same
// places the pictures are painted at.
namespace {

constexpr int Width = 704;
constexpr int Height = 448;
constexpr int Cell = 24;
constexpr int Margin = 8;
// The field takes 20 by 14 cells plus a margin on each side: 20 * 24 + 16 = 496 wide and 14 * 24 +
// 16 = 352 high. It thus ends at x 512, 16 pixels before the panel, and at y 432, level with the
// panel's lower edge.
const QPoint FieldAt(16, 80);
const QRectF PanelArea(528, 80, 164, 352);
const QRect ScorePlace(544, 112, 132, 24);
const QRect LevelPlace(544, 166, 132, 24);
const QSize ButtonSize(148, 32);
const QPoint NewGameAt(536, 212);
const QPoint HighScoreAt(536, 254);
const QPoint AboutAt(536, 296);
constexpr int SymbolSize = 22;
// With 22-pixel symbols this button ends at 668 and the next one at 696, which leaves 6 pixels
// between them and 8 to the window's edge.
const QPoint MinimizeAt(646, 14);
const QPoint CloseAt(674, 14);
constexpr int OrnamentSize = 48;
constexpr int StarSize = 40;
const QPoint SunAt(550, 366);
const QPoint StarAt(624, 370);
// This place and the next lie above the panel: a star of 40 pixels at y 18 ends at 58, and the
// panel starts at 80.
const QPoint StarAtLevel2(476, 18);
const QPoint StarAtLevel4(566, 18);

const QColor SkyTop(30, 58, 102);
const QColor SkyBottom(14, 28, 54);
const QColor PanelFill(27, 49, 87);
const QColor PanelEdge(70, 104, 156);
const QColor StripFill(12, 24, 46);
const QColor CaptionInk(170, 196, 235);
const QColor NumberInk(255, 224, 128);
const QColor CellLight(228, 234, 243);
const QColor CellDark(214, 222, 234);
const QColor FieldFrame(111, 134, 170);
const QColor StarGold(255, 200, 50);

const ButtonLook& Look()
{
    static const ButtonLook look{QColor(78, 128, 200), QColor(40, 78, 140), QColor(150, 185, 235), QColor(250, 250, 255)};
    return look;
}

const ButtonLook& CloseLook()
{
    static const ButtonLook look{QColor(210, 90, 80), QColor(150, 40, 36), QColor(240, 170, 160), QColor(255, 250, 250)};
    return look;
}

}

const std::vector<QColor>& DefaultSkinBricks()
{
    static const std::vector<QColor> colours = {
        QColor(36, 28, 104), QColor(190, 36, 40), QColor(50, 168, 80), QColor(100, 205, 240), QColor(255, 238, 110)};
    return colours;
}

const std::vector<QColor>& DefaultSkinTitleColours()
{
    // Starts at the second brick colour and so leaves out the deep blue. A change to the order of
    // the bricks changes which colour the title misses.
    static const std::vector<QColor> colours(DefaultSkinBricks().begin() + 1, DefaultSkinBricks().end());
    return colours;
}

namespace {

QImage Background()
{
    QImage painting = Blank(Width, Height);
    QPainter painter(&painting);
    QLinearGradient sky(0, 0, 0, Height);
    sky.setColorAt(0, SkyTop);
    sky.setColorAt(1, SkyBottom);
    painter.fillRect(painting.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    // A faint light behind the title: its alpha falls from 60 at the centre to 0 at a radius of
    // 320 pixels, so no edge shows.
    QRadialGradient glow(QPointF(180, 40), 320);
    glow.setColorAt(0, QColor(120, 170, 255, 60));
    glow.setColorAt(1, QColor(120, 170, 255, 0));
    painter.fillRect(painting.rect(), glow);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 90));
    // The field's shadow, as large as the field but moved 4 pixels right and down. It belongs to
    // the background, so it must be painted here at the place the description gives for the grid.
    painter.drawRoundedRect(QRectF(FieldAt, QSizeF(20 * Cell + 2 * Margin, 14 * Cell + 2 * Margin)).translated(4, 4), 4, 4);
    PaintTitle(painter, QPointF(22, 60), 46, DefaultSkinTitleColours());
    painter.setFont(ArtFont(13, false));
    painter.setPen(CaptionInk);
    painter.drawText(QPointF(262, 58), QStringLiteral("clear the field, brick by brick"));
    PaintPanel(painter, PanelArea, PanelFill, PanelEdge);
    PaintNumberPlace(painter, QStringLiteral("Score"), ScorePlace, CaptionInk, StripFill);
    PaintNumberPlace(painter, QStringLiteral("Level"), LevelPlace, CaptionInk, StripFill);
    painter.end();
    return OpaquePicture(painting, SkyBottom);
}

// Takes the painter function as a parameter, so the sun and the moon share it. The star has its
// own function because its painter needs a colour as well.
QImage Ornament(int size, void (*paint)(QPainter&, const QRectF&))
{
    QImage painting = Blank(size, size);
    QPainter painter(&painting);
    paint(painter, QRectF(0, 0, size, size));
    painter.end();
    return KeyedPicture(painting, PanelFill);
}

QImage Star()
{
    QImage painting = Blank(StarSize, StarSize);
    QPainter painter(&painting);
    PaintStar(painter, QRectF(0, 0, StarSize, StarSize), StarGold);
    painter.end();
    return KeyedPicture(painting, PanelFill);
}

QImage Icon()
{
    QImage painting = Blank(32, 16);
    QPainter painter(&painting);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int k = 0; k < 3; ++k)
        PaintBrick(painter, QRect(1 + 10 * k, 3, 10, 10), DefaultSkinBricks()[k + 1], k + 1);
    painter.end();
    return SkinIcon(painting);
}

std::string Description()
{
    const QString key = ColourValue(SkinKey);
    // Each arg call fills the lowest marker still left, in every place it occurs, so the order of
    // the calls matters. The key colour goes to both INVISIBLE lines, then SQUARES becomes 5 and
    // OFFSET 8,8; the last call fills %4 to %9 with the six places at once.
    const QString text = QStringLiteral(
        "; Blokkari's default skin, rendered by the generator in tools/ (make art).\n"
        "[squares]\nINVISIBLE=%1\nSQUARES=%2\nOFFSET=%3,%3\n\n"
        "[images]\nINVISIBLE=%1\nGrid=%4\nNEWGAME=%5\nHISCORE=%6\nABOUT=%7\nMINIMIZE=%8\nCLOSE=%9\n")
        .arg(key).arg(DefaultSkinBricks().size()).arg(Margin).arg(PlaceValue(FieldAt), PlaceValue(NewGameAt), PlaceValue(HighScoreAt),
                                                             PlaceValue(AboutAt), PlaceValue(MinimizeAt), PlaceValue(CloseAt));
    // The first two lines still belong to the [images] section opened above, so this text must
    // follow that one directly.
    const QString rest = QStringLiteral(
        "Sun=%1\nStar=%2\n\n"
        "[entryfields]\nFONT=\"DejaVu Sans\",Verdana,Arial\nSIZE=14\nCOLOR=%3\nSCORE=%4\nLEVEL=%5\n\n")
        .arg(PlaceValue(SunAt), PlaceValue(StarAt), ColourValue(NumberInk), BoundsValue(ScorePlace), BoundsValue(LevelPlace));
    // Level 1 puts the star and the sun back to their first state, undoing what levels 2 to 4
    // changed in the game before. Each level names only what changes: level 3 swaps the sun for
    // the moon and says nothing of the star.
    const QString levels = QStringLiteral(
        "\n; Each new game restores the first look.\n[LEVEL_1]\nMOVE=Star,%1\nREPLACE=Sun,Sun\n\n"
        "[LEVEL_2]\nMOVE=Star,%2\n\n[LEVEL_3]\nREPLACE=Sun,Moon\n\n[LEVEL_4]\nMOVE=Star,%3\n")
        .arg(PlaceValue(StarAt), PlaceValue(StarAtLevel2), PlaceValue(StarAtLevel4));
    return (text + rest).toStdString() + AudioSection() + levels.toStdString();
}

void RenderDefaultSkin(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "skins" / "default";
    // SaveBitmap and SaveText do not make folders, so this has to come before the first of them.
    std::filesystem::create_directories(folder);
    SaveBitmap(Background(), folder / "bg.bmp");
    SaveBitmap(BrickStrip(DefaultSkinBricks(), Cell, CellLight), folder / "squares.bmp");
    SaveBitmap(FieldPicture(Cell, Margin, CellLight, CellDark, FieldFrame), folder / "Grid.bmp");
    // The last colour is what lies behind the button: the panel's fill for these three, the top of
    // the sky for the two symbols in the title area.
    SaveBitmap(CaptionButton(QStringLiteral("New game"), ButtonSize, Look(), PanelFill), folder / "newgame.bmp");
    SaveBitmap(CaptionButton(QStringLiteral("High scores"), ButtonSize, Look(), PanelFill), folder / "hiscore.bmp");
    SaveBitmap(CaptionButton(QStringLiteral("About"), ButtonSize, Look(), PanelFill), folder / "about.bmp");
    SaveBitmap(SymbolButton(false, SymbolSize, Look(), SkyTop), folder / "minimize.bmp");
    SaveBitmap(SymbolButton(true, SymbolSize, CloseLook(), SkyTop), folder / "close.bmp");
    // Sun and Star are also the names the description uses in [images] and, with Moon, in the
    // level sections, so they have to change together.
    SaveBitmap(Ornament(OrnamentSize, PaintSun), folder / "Sun.bmp");
    SaveBitmap(Ornament(OrnamentSize, PaintMoon), folder / "Moon.bmp");
    SaveBitmap(Star(), folder / "Star.bmp");
    SaveBitmap(NotePicture(QStringLiteral("Next Level!"), QColor(52, 150, 96), QColor(22, 84, 52), DefaultSkinBricks()),
               folder / "nxtlevel.bmp");
    SaveBitmap(NotePicture(QStringLiteral("Game Over!"), QColor(170, 52, 64), QColor(84, 20, 30), DefaultSkinBricks()),
               folder / "gameover.bmp");
    SaveBitmap(Icon(), folder / "sm_icon.bmp");
    SaveText(Description(), folder / "blokkari.ini");
}

// Constructing this object is what adds the skin to the generator's list; nothing else in this
// file calls the renderer.
const ArtRegistration Registration("default skin", RenderDefaultSkin);

}
