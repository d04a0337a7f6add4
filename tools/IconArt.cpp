#include "Art.h"
#include "ArtKit.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <filesystem>

// The program's icon (a field of bricks with a group cleared) and the icon of
// high-score table files (a sheet with rows and the same bricks).
namespace {

const QColor BrickColours[] = {QColor(222, 58, 58), QColor(248, 196, 40), QColor(58, 160, 72),
                               QColor(52, 108, 214)};

// Colour index per cell of a 4 x 4 field, bottom row last; -1 is a cleared cell.
const int FieldColours[4][4] = {
    {-1, -1, 3, -1},
    {0, -1, 3, 1},
    {0, 2, 1, 1},
    {2, 2, 0, 3},
};

void DrawBrick(QPainter& painter, const QRectF& cell, const QColor& colour)
{
    const QRectF brick = cell.adjusted(cell.width() * 0.05, cell.height() * 0.05,
                                       -cell.width() * 0.05, -cell.height() * 0.05);
    const qreal corner = brick.width() * 0.18;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour.darker(140));
    painter.drawRoundedRect(brick, corner, corner);
    painter.setBrush(colour);
    painter.drawRoundedRect(brick.adjusted(0, 0, -brick.width() * 0.08, -brick.height() * 0.08),
                            corner, corner);
    painter.setBrush(colour.lighter(150));
    painter.drawRoundedRect(QRectF(brick.left() + brick.width() * 0.15, brick.top() + brick.height() * 0.12,
                                   brick.width() * 0.45, brick.height() * 0.16),
                            corner * 0.5, corner * 0.5);
}

void DrawField(QPainter& painter, const QRectF& field)
{
    const qreal cell = field.width() / 4;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (FieldColours[row][column] >= 0)
                DrawBrick(painter, QRectF(field.left() + column * cell, field.top() + row * cell, cell, cell),
                          BrickColours[FieldColours[row][column]]);
}

QImage ProgramIcon(int size)
{
    QImage image = Blank(size, size, PngCanvas);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(size * 0.03, size * 0.03, size * 0.94, size * 0.94);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(34, 40, 64));
    painter.drawRoundedRect(frame, size * 0.14, size * 0.14);
    DrawField(painter, frame.adjusted(size * 0.08, size * 0.08, -size * 0.08, -size * 0.08));
    painter.end();
    return image;
}

// The windows' icon; the desktop's are the theme's, below.
void RenderProgramIcons(const std::filesystem::path& root)
{
    const std::filesystem::path icon = IconsFolder(root) / "blokkari-32.png";
    SavePng(ProgramIcon(32), icon);
    SavePng(ProgramIcon(64), DoubleSizeName(icon));
}

// The sizes of the desktop's icon theme that the package fills.
constexpr int ThemeSizes[] = {16, 32, 48, 64, 128, 256};

std::filesystem::path ThemeIcon(const std::filesystem::path& root, int size, const char* context, const char* name)
{
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    return PackageFolder(root) / "icons" / "hicolor" / folder / context / name;
}

// A white sheet with a folded corner, table rows at the top, bricks below.
QImage TableIcon()
{
    const int size = 256;
    QImage image = Blank(size, size, PngCanvas);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath sheet;
    sheet.moveTo(40, 8);
    sheet.lineTo(168, 8);
    sheet.lineTo(216, 56);
    sheet.lineTo(216, 248);
    sheet.lineTo(40, 248);
    sheet.closeSubpath();
    painter.setPen(QPen(QColor(90, 96, 120), 4));
    painter.setBrush(QColor(250, 250, 246));
    painter.drawPath(sheet);
    painter.setBrush(QColor(210, 212, 222));
    painter.drawPolygon(QPolygonF({QPointF(168, 8), QPointF(168, 56), QPointF(216, 56)}));
    painter.setPen(QPen(QColor(120, 128, 160), 8, Qt::SolidLine, Qt::RoundCap));
    for (int row = 0; row < 3; ++row)
        painter.drawLine(QPointF(64, 40 + row * 24), QPointF(row == 0 ? 148 : 192, 40 + row * 24));
    DrawField(painter, QRectF(68, 112, 120, 120));
    painter.end();
    return image;
}

// The program's icon is drawn anew at every size; the sheet's fine lines are
// drawn once and scaled down.
void RenderThemeIcons(const std::filesystem::path& root)
{
    const QImage sheet = TableIcon();
    for (const int size : ThemeSizes) {
        SavePngInFolder(ProgramIcon(size), ThemeIcon(root, size, "apps", "blokkari.png"));
        SavePngInFolder(sheet.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                        ThemeIcon(root, size, "mimetypes", "application-blokkari.png"));
    }
}

const ArtRegistration ProgramIconRegistration("program icon", RenderProgramIcons);
const ArtRegistration ThemeIconRegistration("icons of the desktop's theme", RenderThemeIcons);

}
