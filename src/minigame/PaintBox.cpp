#include "minigame/PaintBox.h"

#include "platform/Colour.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::SetPen(TColor colour, int width)
{
    FPenColour = ToQColor(colour);
    FPenWidth = width;
}

void TPaintBox::SetBrush(TColor colour)
{
    FBrushColour = ToQColor(colour);
}

void TPaintBox::Polygon(const std::vector<TPoint>& points)
{
    QPolygon polygon;
    for (const TPoint& point : points)
        polygon << QPoint(point.X, point.Y);
    QPainter painter(&FImage);
    painter.setPen(QPen(FPenColour, FPenWidth));
    painter.setBrush(FBrushColour);
    painter.drawPolygon(polygon);
    FChanged += polygon.boundingRect().adjusted(-FPenWidth, -FPenWidth, FPenWidth, FPenWidth);
}

void TPaintBox::Flush()
{
    // Inside the paint event the picture reaches the screen when it ends.
    if (FChanged.isEmpty() || FPainting)
        return;
    if (isVisible()) {
        FShowing = true;
        repaint(FChanged);
        FShowing = false;
    }
    FChanged = QRegion();
}

void TPaintBox::paintEvent(QPaintEvent* event)
{
    // A repaint of our own only shows the picture; any other paint event
    // has the owner draw it anew first.
    if (!FShowing) {
        FPainting = true;
        emit Paint();
        FPainting = false;
        FChanged = QRegion();
    }
    QPainter painter(this);
    for (const QRect& rect : event->region())
        painter.drawImage(rect, FImage, rect);
}

void TPaintBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The parts beyond the field stay the window's plain background; the
    // paint that follows a resize draws the field anew.
    FImage = QImage(size(), QImage::Format_RGB32);
    FImage.fill(palette().color(QPalette::Window));
}

void TPaintBox::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    emit MouseDown(point.x(), point.y());
}
