#include "Art.h"
#include "ArtKit.h"
#include "DefaultSkin.h"
#include "SkinArt.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <vector>

// The high-score site's pictures: the game's title as its logo and a strip
// of one brick per colour, painted at twice the size the pages show them, so
// they stay sharp on a phone. The server compiles them in.
namespace {

constexpr int Scale = 2;
constexpr int TitleSize = 46;
constexpr int Brick = 24;

std::filesystem::path SiteFolder(const std::filesystem::path& root)
{
    return root / "resources" / "server-site";
}

// The default skin's bricks, then five more for the tables of up to ten colours.
std::vector<QColor> SiteBricks()
{
    std::vector<QColor> colours = DefaultSkinBricks();
    colours.insert(colours.end(), {QColor(236, 128, 36), QColor(140, 72, 196), QColor(232, 100, 160),
                                   QColor(28, 150, 140), QColor(190, 196, 208)});
    return colours;
}

// The title as the default skin paints it, with room for the space it puts
// between the letters, their outline and their shadow.
QImage Logo()
{
    const QString title = QStringLiteral("Blokkari");
    const QFontMetricsF metrics(ArtFont(TitleSize, true));
    const QSizeF size(metrics.horizontalAdvance(title) + TitleSize * 0.04 * title.size() + 10,
                      metrics.ascent() + metrics.descent() * 0.5 + 6);
    QImage image = Blank(static_cast<int>(size.width()) * Scale, static_cast<int>(size.height()) * Scale, PngCanvas);
    QPainter painter(&image);
    painter.scale(Scale, Scale);
    PaintTitle(painter, QPointF(3, metrics.ascent() + 1), TitleSize, DefaultSkinTitleColours());
    painter.end();
    return image;
}

QImage Bricks()
{
    const std::vector<QColor> colours = SiteBricks();
    const int count = static_cast<int>(colours.size());
    QImage image = Blank(count * Brick * Scale, Brick * Scale, PngCanvas);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(Scale, Scale);
    for (int k = 0; k < count; ++k)
        PaintBrick(painter, QRect(k * Brick, 0, Brick, Brick), colours[k], k);
    painter.end();
    return image;
}

void RenderSite(const std::filesystem::path& root)
{
    SavePngInFolder(Logo(), SiteFolder(root) / "logo.png");
    SavePngInFolder(Bricks(), SiteFolder(root) / "bricks.png");
}

const ArtRegistration Registration("high-score site", RenderSite);

}
