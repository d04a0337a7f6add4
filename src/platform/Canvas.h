#pragma once

#include "platform/Bitmap.h"
#include "platform/ImageList.h"
#include "rules/Graphics.h"

#include <QImage>
#include <QRegion>

class QPaintEvent;
class QWidget;
struct TServices;

// A window's drawing surface outside its paint event: a backing image of the
// client size. Flush shows what changed at once; the window's paint event only
// shows the backing image (PaintEvent).
class Canvas : public ICanvas {
public:
    // Pauses go to the services' wait.
    Canvas(QWidget* window, const TServices& services);

    // A new size keeps what fits of the old picture; new parts are black.
    void SetSize(int width, int height);

    void CopyRect(const TRect& dest, const IBitmap& bitmap, const TRect& source) override;
    void DrawImage(const IImageList& images, int index, int x, int y) override;
    void FillRect(const TRect& rect, TColor colour) override;
    void Flush() override;
    void Pause(int milliseconds) override;

    void DrawBitmap(int x, int y, const Bitmap& bitmap);
    // Inverts the colours of the rectangle's outermost pixels; inverting them
    // again gives back exactly what was there.
    void InvertFrame(const TRect& rect);

    void PaintEvent(QPaintEvent* event) const;
    const QImage& Image() const { return FImage; }

private:
    void Changed(const QRect& rect);

    QWidget* FWindow;
    const TServices& FServices;
    QImage FImage;
    QRegion FChanged;
};
