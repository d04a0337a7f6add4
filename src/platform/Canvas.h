#pragma once

#include "platform/Bitmap.h"
#include "platform/ImageList.h"
#include "platform/WideRect.h"
#include "rules/Graphics.h"

#include <QImage>
#include <QRegion>

class QPaintEvent;
class QWidget;

// A window's drawing surface outside its paint event: a backing image of the
// client size. Flush shows what changed at once; the window's paint event only
// shows the backing image (PaintEvent).
class Canvas : public ICanvas {
public:
    explicit Canvas(QWidget* window);

    // A new size keeps what fits of the old picture; new parts are black.
    void SetSize(int width, int height);

    void CopyRect(const TRect& dest, const IBitmap& bitmap, const TRect& source) override;
    void DrawImage(const IImageList& images, int index, int x, int y) override;
    void FillRect(const TRect& rect, TColor colour) override;
    void Flush() override;

    void DrawBitmap(int x, int y, const Bitmap& bitmap);
    // A frame of the width along the inside of the rectangle's edge, each pixel
    // black or white, whichever lies farther in luminance from the pixel it
    // covers, so that it shows on any picture. EraseFrame puts back exactly
    // what it covered. One frame at a time.
    void ShowFrame(const TRect& rect, int width);
    void EraseFrame();

    void PaintEvent(QPaintEvent* event) const;
    const QImage& Image() const { return FImage; }

private:
    TWideRect Bounds() const { return TWideRect::Of(FImage.rect()); }
    void DrawPart(const QImage& picture, const TWideRect& part, std::int64_t dx, std::int64_t dy);
    void Changed(const TWideRect& rect);

    QWidget* FWindow;
    QImage FImage;
    QRegion FChanged;
    // What the frame covers, and where.
    QImage FUnderFrame;
    QPoint FUnderFrameAt;
};
