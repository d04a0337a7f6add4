#include "platform/CanvasFrame.h"

#include <QPaintEngine>
#include <QPainter>

namespace {

// Black on a light pixel, white on a dark one: always more than half the
// scale apart in luminance (ITU-R BT.601 weights).
QRgb Contrasting(QRgb pixel)
{
    const int luminance = (299 * qRed(pixel) + 587 * qGreen(pixel) + 114 * qBlue(pixel)) / 1000;
    return luminance >= 128 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
}

// The ring of the frame outer, width wide, over the picture under it.
QImage Framed(const QImage& under, const QRect& outer, int width)
{
    QImage framed = under;
    const QRect inner = outer.adjusted(width, width, -width, -width);
    for (int y = 0; y < framed.height(); ++y)
        for (int x = 0; x < framed.width(); ++x)
            if (!inner.contains(x, y))
                framed.setPixel(x, y, Contrasting(framed.pixel(x, y)));
    return framed;
}

// The picture the painter draws on: a window's backing store, a grab, or a canvas's own.
const QImage* PaintedImage(const QPainter& painter)
{
    const QPaintDevice* device = painter.paintEngine()->paintDevice();
    return device != nullptr && device->devType() == QInternal::Image ? static_cast<const QImage*>(device) : nullptr;
}

void DrawOpaque(QPainter& painter, QPoint at, const QImage& picture)
{
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(at, picture);
    painter.restore();
}

}

void CanvasFrame::Show(QPainter& painter, const QRect& frame, int width)
{
    FUnder = FFramed = QImage();
    const QImage* picture = PaintedImage(painter);
    if (picture == nullptr)
        return;
    const qreal scale = picture->devicePixelRatio();
    const QRect outer(frame.topLeft() * scale, frame.size() * scale);
    const QRect shown = outer & picture->rect();
    if (shown.isEmpty())
        return;
    FUnder = picture->copy(shown);
    FUnder.setDevicePixelRatio(scale);
    FFramed = Framed(FUnder, outer.translated(-shown.topLeft()), static_cast<int>(width * scale));
    FAt = shown.topLeft() / scale;
    Redraw(painter);
}

void CanvasFrame::Erase(QPainter& painter)
{
    if (!FUnder.isNull())
        DrawOpaque(painter, FAt, FUnder);
    FUnder = FFramed = QImage();
}

void CanvasFrame::Redraw(QPainter& painter) const
{
    if (!FFramed.isNull())
        DrawOpaque(painter, FAt, FFramed);
}
