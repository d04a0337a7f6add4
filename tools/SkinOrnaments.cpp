/*
 * Paints ornaments from simple shapes: polygons with alternating radii, ellipses, a disc with a
 * circle cut out, and curved tails. The sun, star, moon and comet take their main sizes as
 * fractions of the box. Each painting function saves the painter first and restores it last, so
 * the caller's pen, brush and hints survive.
 */
#include "SkinOrnaments.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

namespace {

// Even corners lie on the outer radius, odd ones on the inner. The first is at -90 degrees,
// straight up because y grows downwards; five points give ten corners 36 degrees apart.
QPolygonF StarPolygon(const QPointF& centre, double outer, double inner, int points)
{
    QPolygonF polygon;
    for (int i = 0; i < 2 * points; ++i) {
        const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / points;
        const double radius = i % 2 ? inner : outer;
        polygon << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    return polygon;
}

}

void PaintSun(QPainter& painter, const QRectF& box)
{
    const QPointF c = box.center();
    const double r = box.width() / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 190, 60));
    // In a box 40 wide the tips reach 19 and the notches 12.4, so the disc of radius 11 leaves a
    // ring of ray colour around it.
    painter.drawPolygon(StarPolygon(c, r - 1, r * 0.62, 12));
    QRadialGradient disc(c - QPointF(r * 0.2, r * 0.2), r * 0.6);
    disc.setColorAt(0, QColor(255, 248, 180));
    disc.setColorAt(1, QColor(255, 200, 40));
    painter.setBrush(disc);
    painter.setPen(QPen(QColor(210, 130, 20), 1.5));
    painter.drawEllipse(c, r * 0.55, r * 0.55);
    painter.restore();
}

void PaintStar(QPainter& painter, const QRectF& box, const QColor& colour)
{
    // A five-pointed star reaches r above its centre but only about 0.81 r below, hence the small
    // shift downwards.
    const QPointF c = box.center() + QPointF(0, box.height() * 0.05);
    const double r = box.width() / 2 - 1;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient fill(c - QPointF(r * 0.25, r * 0.3), r);
    fill.setColorAt(0, colour.lighter(160));
    fill.setColorAt(1, colour);
    painter.setBrush(fill);
    painter.setPen(QPen(colour.darker(170), 1.5, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    painter.drawPolygon(StarPolygon(c, r, r * 0.45, 5));
    painter.restore();
}

void PaintMoon(QPainter& painter, const QRectF& box)
{
    const QPointF c = box.center();
    const double r = box.width() / 2 - 2;
    QPainterPath disc;
    disc.addEllipse(c, r, r);
    QPainterPath bite;
    bite.addEllipse(c + QPointF(r * 0.45, -r * 0.25), r * 0.85, r * 0.85);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient fill(c - QPointF(r * 0.4, 0), r);
    fill.setColorAt(0, QColor(255, 252, 225));
    fill.setColorAt(1, QColor(230, 215, 150));
    painter.setBrush(fill);
    painter.setPen(QPen(QColor(170, 150, 90), 1.5));
    // The bite passes the disc's edge at the upper right, which opens the shape into a crescent;
    // with r 18 it is about 12 thick at the lower left.
    painter.drawPath(disc.subtracted(bite));
    painter.restore();
}

void PaintComet(QPainter& painter, const QRectF& box)
{
    const double r = box.height() * 0.22;
    const QPointF head(box.right() - r - 2, box.top() + r + 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The tails go from wide to narrow (1.3, 0.95, 0.6 times r) and from darker to lighter, so the
    // later ones show on top.
    for (int i = 0; i < 3; ++i) {
        const double spread = r * (1.3 - 0.35 * i);
        QPainterPath tail;
        tail.moveTo(head + QPointF(0, -spread));
        tail.quadTo(head + QPointF(-box.width() * 0.4, -spread * 0.2), box.bottomLeft() + QPointF(2 + 6 * i, -2 - 3 * i));
        tail.quadTo(head + QPointF(-box.width() * 0.35, spread * 0.6), head + QPointF(0, spread));
        tail.closeSubpath();
        painter.setBrush(QColor(140 + 40 * i, 200 + 20 * i, 255, 200));
        painter.drawPath(tail);
    }
    QRadialGradient glow(head, r);
    glow.setColorAt(0, QColor(255, 255, 250));
    glow.setColorAt(1, QColor(190, 230, 255));
    painter.setBrush(glow);
    painter.drawEllipse(head, r, r);
    painter.restore();
}

void PaintStarField(QPainter& painter, const QRectF& area, int count)
{
    unsigned seed = 20261222u;
    const auto next = [&seed] {
        // Unsigned overflow wraps, so the sequence is well defined. The lowest bits of such a
        // generator repeat soon and are shifted out; the result runs from 0 to 1, both included.
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) & 0xFFFF) / 0xFFFF;
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF at(area.left() + next() * area.width(), area.top() + next() * area.height());
        const double size = 0.6 + next() * 1.4;
        painter.setBrush(QColor(220, 230, 255, 90 + static_cast<int>(next() * 160)));
        // Sizes run from 0.6 to 2, so roughly one star in five gets points.
        if (size > 1.7)
            painter.drawPolygon(StarPolygon(at, size * 2.2, size * 0.6, 4));
        else
            painter.drawEllipse(at, size, size);
    }
    painter.restore();
}
