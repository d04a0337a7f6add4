#include "Art.h"
#include "ArtKit.h"

#include <QImage>
#include <QPainter>
#include <QString>
#include <filesystem>

// The pictures of the About box: the Close button and the icon of a skin
// without one of its own.
namespace {

// A cross in a small red disc, then the word.
void PaintClose(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(190, 40, 40));
    painter.drawEllipse(QRectF(1, 1, 14, 14));
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(5, 5), QPointF(11, 11));
    painter.drawLine(QPointF(11, 5), QPointF(5, 11));
    painter.setFont(ArtFont(12, true));
    painter.setPen(QColor(40, 40, 56));
    painter.drawText(QRect(20, 0, 44, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Close"));
}

void RenderClose(const std::filesystem::path& root)
{
    SaveAtBothScales({64, 16}, PaintClose, PicturesFolder(root) / "about-close.png");
}

// Grey bricks in a row on white, which the skin list shows see-through. Its
// 2x form doubles every pixel, as a screen scaled by 2 shows the skins' own icons.
void RenderEmptyIcon(const std::filesystem::path& root)
{
    QImage image(32, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QColor(120, 120, 120));
    for (int brick = 0; brick < 3; ++brick) {
        painter.setBrush(QColor(176 + brick * 16, 176 + brick * 16, 176 + brick * 16));
        painter.drawRect(2 + brick * 10, 4, 7, 7);
    }
    painter.end();
    const std::filesystem::path path = PicturesFolder(root) / "about-empty-icon.png";
    SavePng(image, path);
    SavePng(image.scaled(image.size() * 2), DoubleSizeName(path));
}

const ArtRegistration CloseRegistration("About box Close button", RenderClose);
const ArtRegistration EmptyIconRegistration("icon of a skin without one", RenderEmptyIcon);

}
