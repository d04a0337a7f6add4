#include "platform/Canvas.h"

#include "platform/Colour.h"
#include "platform/Services.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

Canvas::Canvas(QWidget* window, const TServices& services) : FWindow(window), FServices(services) {}

void Canvas::SetSize(int width, int height)
{
    if (FImage.width() == width && FImage.height() == height)
        return;
    QImage resized(width, height, QImage::Format_RGB32);
    resized.fill(Qt::black);
    QPainter(&resized).drawImage(0, 0, FImage);
    FImage = resized;
    Changed(FImage.rect());
}

void Canvas::CopyRect(const TRect& dest, const IBitmap& bitmap, const TRect& source)
{
    // The platform's canvas draws the platform's own bitmaps only.
    const auto& image = static_cast<const Bitmap&>(bitmap).Image();
    // Only the part of the source inside the bitmap is copied; the rest of
    // dest keeps what it showed.
    const QRect inside = QRect(source.Left, source.Top, dest.Width(), dest.Height()).intersected(image.rect());
    if (inside.isEmpty())
        return;
    const QPoint at(dest.Left + inside.left() - source.Left, dest.Top + inside.top() - source.Top);
    QPainter(&FImage).drawImage(at, image, inside);
    Changed(QRect(at, inside.size()));
}

void Canvas::DrawImage(const IImageList& images, int index, int x, int y)
{
    const auto& list = static_cast<const ImageList&>(images);
    if (index < 0 || index >= list.Count())
        return;
    QPainter(&FImage).drawImage(x, y, list.Masked(index));
    Changed(QRect(x, y, list.Width(), list.Height()));
}

void Canvas::FillRect(const TRect& rect, TColor colour)
{
    const QRect target(rect.Left, rect.Top, rect.Width(), rect.Height());
    QPainter(&FImage).fillRect(target, ToQColor(colour));
    Changed(target);
}

void Canvas::DrawBitmap(int x, int y, const Bitmap& bitmap)
{
    QPainter(&FImage).drawImage(x, y, bitmap.Image());
    Changed(QRect(x, y, bitmap.Width(), bitmap.Height()));
}

void Canvas::InvertFrame(const TRect& rect)
{
    const QRect frame = QRect(rect.Left, rect.Top, rect.Width(), rect.Height()).intersected(FImage.rect());
    for (int y = frame.top(); y <= frame.bottom(); ++y)
        for (int x = frame.left(); x <= frame.right(); ++x)
            if (y == rect.Top || y == rect.Bottom - 1 || x == rect.Left || x == rect.Right - 1)
                FImage.setPixel(x, y, FImage.pixel(x, y) ^ 0x00FFFFFF);
    Changed(frame);
}

void Canvas::Flush()
{
    if (FChanged.isEmpty())
        return;
    if (FWindow->isVisible())
        FWindow->repaint(FChanged);
    FChanged = QRegion();
}

// What was drawn is on the screen before the wait begins.
void Canvas::Pause(int milliseconds)
{
    Flush();
    FServices.Pause(milliseconds);
}

void Canvas::PaintEvent(QPaintEvent* event) const
{
    QPainter painter(FWindow);
    for (const QRect& rect : event->region())
        painter.drawImage(rect, FImage, rect);
}

void Canvas::Changed(const QRect& rect)
{
    FChanged += rect.intersected(FImage.rect());
}
