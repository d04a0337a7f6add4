#pragma once

#include "rules/MiniCanvas.h"

#include <QColor>
#include <QImage>
#include <QRegion>
#include <QWidget>

// A paint box whose canvas draws outside paint events: a backing image of the
// widget's size, shown at once by Flush and by the paint event. Its owner
// repaints the picture when the paint event asks (Paint).
class TPaintBox : public QWidget, public IPaintBox, private IPenCanvas {
    Q_OBJECT
public:
    explicit TPaintBox(QWidget* parent = nullptr);

    int Width() const override { return width(); }
    IPenCanvas& Canvas() override { return *this; }
    const QImage& Image() const { return FImage; }

signals:
    void Paint();
    // Any button.
    void MouseDown(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void SetPen(TColor colour, int width) override;
    void SetBrush(TColor colour) override;
    void Polygon(const std::vector<TPoint>& points) override;
    void Flush() override;

    QImage FImage;
    QRegion FChanged;
    QColor FPenColour = Qt::black;
    int FPenWidth = 1;
    QColor FBrushColour = Qt::white;
    bool FPainting = false;
    bool FShowing = false;
};
