#include "platform/Canvas.h"

#include "platform/Colour.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

namespace {

// Black on a light pixel, white on a dark one: always more than half the
// scale apart in luminance (ITU-R BT.601 weights).
QRgb Contrasting(QRgb pixel)
{
    const int luminance = (299 * qRed(pixel) + 587 * qGreen(pixel) + 114 * qBlue(pixel)) / 1000;
    return luminance >= 128 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
}

}

Canvas::Canvas(QWidget* window) : FWindow(window) {}

void Canvas::SetSize(int width, int height)
{
    if (FImage.width() == width && FImage.height() == height)
        return;
    QImage resized(width, height, QImage::Format_RGB32);
    resized.fill(Qt::black);
    QPainter(&resized).drawImage(0, 0, FImage);
    FImage = resized;
    Changed(Bounds());
}

// Every place below is summed in wide coordinates and cut to the canvas before
// Qt sees it: a skin may put a picture anywhere in the integers.

void Canvas::CopyRect(const TRect& dest, const IBitmap& bitmap, const TRect& source)
{
    // The platform's canvas draws the platform's own bitmaps only.
    const auto& image = static_cast<const Bitmap&>(bitmap).Image();
    // Only the part of the source inside the bitmap is copied; the rest of
    // dest keeps what it showed.
    const TWideRect part = TWideRect::Placed(source.Left, source.Top, dest.Width(), dest.Height());
    DrawPart(image, part, std::int64_t{dest.Left} - source.Left, std::int64_t{dest.Top} - source.Top);
}

void Canvas::DrawImage(const IImageList& images, int index, int x, int y)
{
    const auto& list = static_cast<const ImageList&>(images);
    if (index < 0 || index >= list.Count())
        return;
    const QImage& picture = list.Masked(index);
    DrawPart(picture, TWideRect::Of(picture.rect()), x, y);
}

void Canvas::FillRect(const TRect& rect, TColor colour)
{
    const TWideRect target = TWideRect::Of(rect).Intersected(Bounds());
    if (target.IsEmpty())
        return;
    QPainter(&FImage).fillRect(target.ToQRect(), ToQColor(colour));
    Changed(target);
}

void Canvas::DrawBitmap(int x, int y, const Bitmap& bitmap)
{
    DrawPart(bitmap.Image(), TWideRect::Of(bitmap.Image().rect()), x, y);
}

void Canvas::ShowFrame(const TRect& rect, int width)
{
    FUnderFrame = QImage();
    const TWideRect outer = TWideRect::Of(rect);
    const TWideRect shown = outer.Intersected(Bounds());
    if (shown.IsEmpty())
        return;
    FUnderFrame = FImage.copy(shown.ToQRect());
    FUnderFrameAt = shown.ToQRect().topLeft();
    const TWideRect inner{outer.Left + width, outer.Top + width, outer.Right - width, outer.Bottom - width};
    for (auto y = shown.Top; y < shown.Bottom; ++y)
        for (auto x = shown.Left; x < shown.Right; ++x)
            if (!inner.Holds(x, y))
                FImage.setPixel(static_cast<int>(x), static_cast<int>(y),
                                Contrasting(FImage.pixel(static_cast<int>(x), static_cast<int>(y))));
    Changed(shown);
}

void Canvas::EraseFrame()
{
    if (FUnderFrame.isNull())
        return;
    QPainter painter(&FImage);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(FUnderFrameAt, FUnderFrame);
    Changed(TWideRect::Of(QRect(FUnderFrameAt, FUnderFrame.size())));
    FUnderFrame = QImage();
}

void Canvas::Flush()
{
    if (FChanged.isEmpty())
        return;
    if (FWindow->isVisible())
        FWindow->repaint(FChanged);
    FChanged = QRegion();
}

void Canvas::PaintEvent(QPaintEvent* event) const
{
    QPainter painter(FWindow);
    for (const QRect& rect : event->region())
        painter.drawImage(rect, FImage, rect);
}

// Draws the part of the picture moved by (dx, dy), as far as it lies on the canvas.
void Canvas::DrawPart(const QImage& picture, const TWideRect& part, std::int64_t dx, std::int64_t dy)
{
    const TWideRect target = part.Intersected(TWideRect::Of(picture.rect())).Translated(dx, dy).Intersected(Bounds());
    if (target.IsEmpty())
        return;
    QPainter(&FImage).drawImage(target.ToQRect().topLeft(), picture, target.Translated(-dx, -dy).ToQRect());
    Changed(target);
}

void Canvas::Changed(const TWideRect& rect)
{
    const TWideRect shown = rect.Intersected(Bounds());
    if (!shown.IsEmpty())
        FChanged += shown.ToQRect();
}
