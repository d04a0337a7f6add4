#pragma once

#include <QPainter>
#include <QRectF>

// The decorative pictures of the shipped skins, each painted into its box.
void PaintSun(QPainter& painter, const QRectF& box);
void PaintStar(QPainter& painter, const QRectF& box, const QColor& colour);
void PaintMoon(QPainter& painter, const QRectF& box);
void PaintComet(QPainter& painter, const QRectF& box);

// Small twinkling stars scattered over an area, the same ones every run.
void PaintStarField(QPainter& painter, const QRectF& area, int count);
