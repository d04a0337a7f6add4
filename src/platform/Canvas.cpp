#include "platform/Canvas.h"

#include "platform/Colour.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <utility>

Canvas::Canvas(QWidget* window, std::function<void()> redraw) : FWindow(window), FRedraw(std::move(redraw))
{
    // Each paint draws all of its region, over what the backing store kept:
    // Qt must not clear it first.
    FWindow->setAttribute(Qt::WA_OpaquePaintEvent);
}

void Canvas::SetSize(int width, int height)
{
    if (FSize == QSize(width, height))
        return;
    FSize = QSize(width, height);
    if (!FRedraw) {
        QImage resized(width, height, QImage::Format_RGB32);
        resized.fill(Qt::black);
        QPainter(&resized).drawImage(0, 0, FImage);
        FImage = resized;
    }
    FChanged += QRect(QPoint(), FSize);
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
    Draw(target, [place = target.ToQRect(), colour = ToQColor(colour)](QPainter& painter) {
        painter.fillRect(place, colour);
    });
}

void Canvas::DrawBitmap(int x, int y, const Bitmap& bitmap)
{
    DrawPart(bitmap.Image(), TWideRect::Of(bitmap.Image().rect()), x, y);
}

void Canvas::ShowFrame(const TRect& rect, int width)
{
    // Cut to the canvas with the ring's width to spare, so that the ring's
    // pixels on the canvas stay where they were.
    const TWideRect spare{-width, -width, std::int64_t{FSize.width()} + width, std::int64_t{FSize.height()} + width};
    const TWideRect outer = TWideRect::Of(rect).Intersected(spare);
    const TWideRect shown = outer.Intersected(Bounds());
    FFrameRect = shown.IsEmpty() ? QRect() : shown.ToQRect();
    if (FFrameRect.isEmpty())
        return;
    Draw(TWideRect::Of(FFrameRect),
         [this, frame = outer.ToQRect(), width](QPainter& painter) { FFrame.Show(painter, frame, width); });
}

void Canvas::EraseFrame()
{
    if (FFrameRect.isEmpty())
        return;
    Draw(TWideRect::Of(std::exchange(FFrameRect, QRect())), [this](QPainter& painter) { FFrame.Erase(painter); });
}

void Canvas::Flush()
{
    // Inside a paint event what is drawn is on its way already.
    if (FChanged.isEmpty() || FPainter != nullptr)
        return;
    const QRegion changed = std::exchange(FChanged, QRegion());
    if (FWindow->isVisible())
        FWindow->repaint(changed);
}

void Canvas::PaintEvent(QPaintEvent* event)
{
    QPainter painter(FWindow);
    if (!FRedraw) {
        for (const QRect& rect : event->region())
            painter.drawImage(rect, FImage, rect);
        return;
    }
    // Drawings wait for a paint of the backing store that reaches all of
    // them; any other paint draws its region anew.
    const bool store = PaintsBackingStore(painter);
    const bool drawsWaiting = store && !FWaiting.empty() && (FWaitingRegion - event->region()).isEmpty();
    const QRegion anew = drawsWaiting ? event->region() - FWaitingRegion : event->region();
    if (!anew.isEmpty())
        DrawAnew(painter, anew);
    if (drawsWaiting)
        DrawWaiting(painter);
    else if (store && !FWaiting.empty())
        FWindow->update(FWaitingRegion);
}

QImage Canvas::Image() const
{
    if (!FRedraw)
        return FImage;
    QBackingStore* store = FWindow->isVisible() ? FWindow->backingStore() : nullptr;
    const QImage shown = store != nullptr && store->paintDevice()->devType() == QInternal::Image
                             ? *static_cast<const QImage*>(store->paintDevice())
                             : FWindow->grab().toImage();
    return shown.size() == FSize ? shown : shown.scaled(FSize);
}

// Draws the part of the picture moved by (dx, dy), as far as it lies on the canvas.
void Canvas::DrawPart(const QImage& picture, const TWideRect& part, std::int64_t dx, std::int64_t dy)
{
    const TWideRect target = part.Intersected(TWideRect::Of(picture.rect())).Translated(dx, dy).Intersected(Bounds());
    if (target.IsEmpty())
        return;
    Draw(target, [picture, at = target.ToQRect().topLeft(), from = target.Translated(-dx, -dy).ToQRect()](
                     QPainter& painter) { painter.drawImage(at, picture, from); });
}

// Into the kept picture at once; into the backing store at its next paint,
// while the window is shown (once hidden, it is drawn anew when shown); or,
// while redraw runs, where the paint event paints.
void Canvas::Draw(const TWideRect& target, TDrawing drawing)
{
    const QRect place = target.ToQRect();
    if (FPainter != nullptr) {
        if (FPainting.intersects(place))
            drawing(*FPainter);
        return;
    }
    if (!FRedraw) {
        QPainter painter(&FImage);
        drawing(painter);
    } else if (FWindow->isVisible()) {
        FWaiting.push_back(std::move(drawing));
        FWaitingRegion += place;
    } else {
        FFrame = CanvasFrame();
    }
    FChanged += place;
}

void Canvas::DrawAnew(QPainter& painter, const QRegion& region)
{
    painter.setClipRegion(region);
    FPainter = &painter;
    FPainting = region;
    FRedraw();
    FFrame.Redraw(painter);
    FPainter = nullptr;
    painter.setClipping(false);
}

void Canvas::DrawWaiting(QPainter& painter)
{
    for (const TDrawing& drawing : FWaiting)
        drawing(painter);
    FWaiting.clear();
    FWaitingRegion = QRegion();
}

bool Canvas::PaintsBackingStore(const QPainter& painter) const
{
    QBackingStore* store = FWindow->backingStore();
    return store != nullptr && painter.paintEngine()->paintDevice() == store->paintDevice();
}
