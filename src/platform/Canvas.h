#pragma once

#include "platform/Bitmap.h"
#include "platform/CanvasFrame.h"
#include "platform/ImageList.h"
#include "platform/WideRect.h"
#include "rules/Graphics.h"

#include <QImage>
#include <QRegion>
#include <functional>
#include <vector>

class QPaintEvent;
class QPainter;
class QWidget;

// A window's drawing surface outside its paint event. Flush shows what
// changed at once, through the window's paint event (PaintEvent).
//
// A window that can draw itself anew (redraw, through this canvas) is drawn
// straight into Qt's backing store, which keeps the picture: what is drawn
// waits for the next paint event, and where Qt asks for pixels nothing is
// waiting for, redraw draws them. Any other window's canvas keeps a picture
// of its own, which its paint events show.
class Canvas : public ICanvas {
public:
    explicit Canvas(QWidget* window, std::function<void()> redraw = {});

    // A kept picture keeps what fits of it; new parts are black.
    void SetSize(int width, int height);

    void CopyRect(const TRect& dest, const IBitmap& bitmap, const TRect& source) override;
    void DrawImage(const IImageList& images, int index, int x, int y) override;
    void FillRect(const TRect& rect, TColor colour) override;
    void Flush() override;

    void DrawBitmap(int x, int y, const Bitmap& bitmap);
    // The keyboard cursor's frame (CanvasFrame); one at a time.
    void ShowFrame(const TRect& rect, int width);
    void EraseFrame();

    void PaintEvent(QPaintEvent* event);
    // What the window shows, a pixel for each of the window's own.
    QImage Image() const;

private:
    using TDrawing = std::function<void(QPainter&)>;

    TWideRect Bounds() const { return TWideRect::Placed(0, 0, FSize.width(), FSize.height()); }
    void Draw(const TWideRect& target, TDrawing drawing);
    void DrawPart(const QImage& picture, const TWideRect& part, std::int64_t dx, std::int64_t dy);
    void DrawAnew(QPainter& painter, const QRegion& region);
    void DrawWaiting(QPainter& painter);
    bool PaintsBackingStore(const QPainter& painter) const;

    QWidget* FWindow;
    std::function<void()> FRedraw;
    QSize FSize{0, 0};
    // The kept picture, of a window that cannot draw itself anew.
    QImage FImage;
    // Drawn since the last paint of the backing store, in order, and where.
    std::vector<TDrawing> FWaiting;
    QRegion FWaitingRegion;
    // Changed since the last Flush.
    QRegion FChanged;
    // While redraw runs inside a paint event: its painter and what it paints.
    QPainter* FPainter = nullptr;
    QRegion FPainting;
    CanvasFrame FFrame;
    QRect FFrameRect;
};
