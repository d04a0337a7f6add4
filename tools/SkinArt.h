#pragma once

#include "ArtKit.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <vector>

// The painting kit shared by the shipped skins. Pictures are painted with
// antialiasing on a see-through canvas, then flattened for the game's
// colour-key masking: what is mostly see-through becomes exactly the key
// colour, everything else is blended onto the colour it will sit on and kept
// off the key colour.

// The key colour of every shipped skin: magenta, $FF00FF in a description file.
inline const QColor SkinKey(255, 0, 255);

// The colour as a description file writes it: $00BBGGRR.
QString ColourValue(const QColor& colour);

// A position "x,y" and a place "x,y,width,height" as a description file writes them.
QString PlaceValue(const QPoint& at);
QString BoundsValue(const QRect& place);

// A see-through painting flattened onto matte, its see-through parts the key.
QImage KeyedPicture(const QImage& painting, const QColor& matte);

// A painting flattened onto matte with nothing see-through left.
QImage OpaquePicture(const QImage& painting, const QColor& matte);

// One bevelled brick of the given colour with a small emblem (circle,
// diamond, square, triangle, cross, ... by number) so that players who tell
// the colours apart badly still see which bricks belong together.
void PaintBrick(QPainter& painter, const QRect& cell, const QColor& colour, int emblem);

// "squares.bmp": piece 0 unused (the key), then one brick per colour.
QImage BrickStrip(const std::vector<QColor>& colours, int size, const QColor& matte);

// The field picture: cells of the given size in a frame margin wide.
QImage FieldPicture(int cellSize, int margin, const QColor& light, const QColor& dark,
                    const QColor& frame);

struct ButtonLook {
    QColor Top;
    QColor Bottom;
    QColor Border;
    QColor Ink;
};

// A skin button: released and pressed look side by side, each size wide.
QImage CaptionButton(const QString& caption, QSize size, const ButtonLook& look, const QColor& matte);
QImage SymbolButton(bool cross, int size, const ButtonLook& look, const QColor& matte);

// The game's title, one brick colour per letter, at its left baseline.
void PaintTitle(QPainter& painter, QPointF baseline, int pixelSize, const std::vector<QColor>& colours);

// A caption such as "Score" painted on a background, with a sunken strip
// beneath it where the game writes the number.
void PaintNumberPlace(QPainter& painter, const QString& caption, const QRect& numberPlace,
                      const QColor& ink, const QColor& strip);

// A framed panel with rounded corners.
void PaintPanel(QPainter& painter, const QRectF& area, const QColor& fill, const QColor& edge);

// A note picture: its words large over a gradient, framed, with a row of bricks.
QImage NotePicture(const QString& words, const QColor& top, const QColor& bottom,
                   const std::vector<QColor>& bricks);

// "sm_icon.bmp": the painting on pure white, which the skin list sees through.
QImage SkinIcon(const QImage& painting);
