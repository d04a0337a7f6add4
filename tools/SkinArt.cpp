/*
 * Supplies the painting and text helpers that skins are built from. The picture functions share
 * one path: paint on a Blank image with antialiasing where wanted, end the painter, then pass the
 * image through Flatten, which turns soft alpha into solid pixels and reserves the key colour for
 * see-through ones. The Paint functions draw into a caller's painter instead; PaintTitle,
 * PaintNumberPlace and PaintPanel restore its state, while PaintBrick leaves its own pen and brush
 * behind and relies on the caller for antialiasing. The Value functions format colours and places
 * for the skin's ini.
 */
#include "SkinArt.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>

namespace {

// Below this alpha a pixel counts as see-through; above it, as part of the
// picture blended onto its matte.
constexpr int SeeThroughBelow = 110;

// Mixes one channel, all arguments being 0 to 255. Adding 127 rounds to the nearest value: front
// 200 on back 10 at alpha 110 is 91.96 and gives 92, where plain division would give 91. Alpha 0
// returns back and alpha 255 returns front exactly.
int Blend(int front, int back, int alpha)
{
    return (front * alpha + back * (255 - alpha) + 127) / 255;
}

// A visible pixel that came out as the key colour moves one step off it.
QRgb OffKey(QRgb pixel, QRgb key)
{
    // The mask drops the alpha byte, so only the colours are compared.
    if ((pixel & 0xFFFFFF) != (key & 0xFFFFFF))
        return pixel;
    // Green goes down only when it is already 255, which keeps it in range: white as the key turns
    // a white pixel into (255, 254, 255).
    const int green = qGreen(pixel);
    return qRgb(qRed(pixel), green < 255 ? green + 1 : green - 1, qBlue(pixel));
}

// Makes a picture without alpha. With keepSeeThrough, pixels of alpha 109 or less become the key
// and those from 110 up are blended onto the matte; without it every pixel is blended, so a fully
// clear one takes the matte's colour. Blended pixels go through OffKey in both modes, so the key
// appears only where a pixel is meant to be see-through.
QImage Flatten(const QImage& painting, const QColor& matte, const QColor& key, bool keepSeeThrough)
{
    // ARGB32 holds colours not yet multiplied by alpha, as Blend expects. Premultiplied input
    // would have its alpha applied twice and come out too dark at the edges.
    const QImage source = painting.convertToFormat(QImage::Format_ARGB32);
    QImage flat(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(flat.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const int alpha = qAlpha(in[x]);
            if (keepSeeThrough && alpha < SeeThroughBelow) {
                out[x] = key.rgb();
                continue;
            }
            const QRgb blended = qRgb(Blend(qRed(in[x]), matte.red(), alpha),
                                      Blend(qGreen(in[x]), matte.green(), alpha),
                                      Blend(qBlue(in[x]), matte.blue(), alpha));
            out[x] = OffKey(blended, key.rgb());
        }
    }
    return flat;
}

// Six shapes, chosen by the remainder, so emblem 6 is the circle of emblem 0 again. Sizes derive
// from half the width, which assumes a square box.
QPainterPath EmblemPath(int emblem, const QRectF& box)
{
    QPainterPath path;
    const QPointF c = box.center();
    const double r = box.width() / 2;
    switch (emblem % 6) {
    case 0:
        path.addEllipse(box);
        break;
    case 1:
        path.addPolygon(QPolygonF({{c.x(), box.top()}, {box.right(), c.y()}, {c.x(), box.bottom()}, {box.left(), c.y()}}));
        break;
    case 2:
        path.addRect(box.adjusted(r * 0.15, r * 0.15, -r * 0.15, -r * 0.15));
        break;
    case 3:
        path.addPolygon(QPolygonF({{c.x(), box.top()}, {box.right(), box.bottom() - r * 0.2}, {box.left(), box.bottom() - r * 0.2}}));
        break;
    case 4:
        path.addRect(QRectF(c.x() - r * 0.3, box.top(), r * 0.6, box.height()));
        path.addRect(QRectF(box.left(), c.y() - r * 0.3, box.width(), r * 0.6));
        // The two bars overlap in the middle. Under the default odd-even rule that overlap would
        // be a hole; winding fill keeps the plus solid.
        path.setFillRule(Qt::WindingFill);
        break;
    default:
        path.addEllipse(box);
        // The default odd-even rule is what makes this a ring: the inner ellipse, at 0.55 r, is
        // cut out of the outer one.
        path.addEllipse(box.adjusted(r * 0.45, r * 0.45, -r * 0.45, -r * 0.45));
        break;
    }
    path.closeSubpath();
    return path;
}

// Large outlined words with a drop shadow, centred on the point.
void PaintNoteWords(QPainter& painter, const QString& words, const QPointF& centre, const QColor& outline)
{
    QPainterPath text;
    text.addText(0, 0, ArtFont(40, true), words);
    // The text is laid out from a baseline at the origin, so its bounding box is moved to put the
    // middle of the visible letters, not the baseline, on the point.
    text.translate(centre - text.boundingRect().center());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 110));
    painter.drawPath(text.translated(2.5, 3));
    painter.setPen(QPen(outline, 2.5));
    painter.setBrush(QColor(255, 252, 235));
    painter.drawPath(text);
}

// A pressed face swaps the bright top of the gradient for a darkened Bottom, so it looks hollow.
// Pen and brush are left changed, so callers set their own pen before drawing the caption or mark.
void PaintButtonFace(QPainter& painter, const QRectF& face, const ButtonLook& look, bool pressed)
{
    QLinearGradient gradient(face.topLeft(), face.bottomLeft());
    gradient.setColorAt(0, pressed ? look.Bottom.darker(135) : look.Top);
    gradient.setColorAt(1, look.Bottom);
    painter.setPen(QPen(look.Border, 1.2));
    painter.setBrush(gradient);
    painter.drawRoundedRect(face, 6, 6);
    // Light from above: a raised face catches it, a pressed one is shaded.
    painter.setPen(QPen(pressed ? QColor(0, 0, 0, 90) : QColor(255, 255, 255, 90), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(face.adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
}

}

// Writes the colour as a dollar sign and six hex digits with blue first and red last, the reverse
// of the usual web order. QColor(70, 62, 160) becomes $A03E46. Zero padding keeps black at six
// digits, and alpha is dropped.
QString ColourValue(const QColor& colour)
{
    const unsigned value = static_cast<unsigned>(colour.red()) | static_cast<unsigned>(colour.green()) << 8 |
                           static_cast<unsigned>(colour.blue()) << 16;
    return QStringLiteral("$%1").arg(value, 6, 16, QLatin1Char('0')).toUpper();
}

QString PlaceValue(const QPoint& at)
{
    return QStringLiteral("%1,%2").arg(at.x()).arg(at.y());
}

// The last two numbers are width and height, not the far corner: ScorePlace of the night skin
// gives 450,106,128,24.
QString BoundsValue(const QRect& place)
{
    return QStringLiteral("%1,%2,%3,%4").arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height());
}

// For pictures with see-through parts. The matte should be the colour they will lie on, since
// half-clear edge pixels are mixed with it for good.
QImage KeyedPicture(const QImage& painting, const QColor& matte)
{
    return Flatten(painting, matte, SkinKey, true);
}

// For pictures that fill their whole rectangle. SkinKey is still passed, so that a painted pixel
// which happens to match it is moved off and cannot be mistaken for a see-through one.
QImage OpaquePicture(const QImage& painting, const QColor& matte)
{
    return Flatten(painting, matte, SkinKey, false);
}

void PaintBrick(QPainter& painter, const QRect& cell, const QColor& colour, int emblem)
{
    // Half a pixel inwards puts the one-pixel outline on pixel centres and keeps it inside the
    // cell, so neighbouring bricks do not touch each other's area.
    const QRectF box = QRectF(cell).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient body(box.topLeft(), box.bottomRight());
    body.setColorAt(0, colour.lighter(118));
    body.setColorAt(1, colour.darker(112));
    painter.setPen(QPen(colour.darker(185), 1));
    painter.setBrush(body);
    painter.drawRoundedRect(box, 3, 3);

    const QRectF inner = box.adjusted(2, 2, -2, -2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour.lighter(150), 1.5));
    // Light on the left and top edges, dark on the right and bottom, gives the raised look; the
    // dark lines come later and win where the corners meet.
    painter.drawLine(inner.bottomLeft(), inner.topLeft());
    painter.drawLine(inner.topLeft(), inner.topRight());
    painter.setPen(QPen(colour.darker(140), 1.5));
    painter.drawLine(inner.topRight(), inner.bottomRight());
    painter.drawLine(inner.bottomRight(), inner.bottomLeft());

    const double side = cell.width() * 0.38;
    const QRectF emblemBox(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    // The emblem contrasts with its brick. Of the night skin's colours, (245, 230, 168) has
    // lightness 206 and gets a darker emblem, while (75, 42, 138) has 90 and gets a lighter one.
    const bool light = colour.lightness() > 140;
    painter.setPen(Qt::NoPen);
    painter.setBrush(light ? colour.darker(150) : colour.lighter(215));
    painter.drawPath(EmblemPath(emblem, emblemBox));
}

// The strip has one cell more than there are colours. The first is left unpainted and brick k sits
// at (k + 1) * size: with four colours of 20 pixels the strip is 100 wide and the third brick
// starts at x 60. The index also picks the emblem.
QImage BrickStrip(const std::vector<QColor>& colours, int size, const QColor& matte)
{
    const int count = static_cast<int>(colours.size());
    QImage painting = Blank((count + 1) * size, size);
    QPainter painter(&painting);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int k = 0; k < count; ++k)
        PaintBrick(painter, QRect((k + 1) * size, 0, size, size), colours[k], k);
    painter.end();
    return KeyedPicture(painting, matte);
}

// Paints a board of 20 by 14 cells in a frame margin pixels wide. Cells of 20 with a margin of 6
// give 412 by 292, and the night skin's field shadow repeats this sum, so the cell counts must
// match there.
QImage FieldPicture(int cellSize, int margin, const QColor& light, const QColor& dark, const QColor& frame)
{
    const int width = 20 * cellSize + 2 * margin;
    const int height = 14 * cellSize + 2 * margin;
    QImage painting = Blank(width, height);
    QPainter painter(&painting);
    painter.fillRect(painting.rect(), frame);
    painter.setPen(frame.lighter(135));
    painter.drawLine(0, 0, width - 1, 0);
    painter.drawLine(0, 0, 0, height - 1);
    painter.setPen(frame.darker(150));
    painter.drawLine(width - 1, 1, width - 1, height - 1);
    painter.drawLine(1, height - 1, width - 1, height - 1);
    for (int row = 0; row < 14; ++row)
        for (int column = 0; column < 20; ++column) {
            const QRect cell(margin + column * cellSize, margin + row * cellSize, cellSize, cellSize);
            // An even sum of row and column is light, so the top left cell is light and neighbours
            // always differ.
            painter.fillRect(cell, (row + column) % 2 ? dark : light);
            painter.setPen(dark.darker(108));
            // The corners of a QRect name its last pixels, one short of x + width, so these grid
            // lines stay inside the cell and the next cell's fill does not cover them.
            painter.drawLine(cell.bottomLeft(), cell.bottomRight());
            painter.drawLine(cell.topRight(), cell.bottomRight());
        }
    painter.setPen(frame.darker(170));
    // A one-pixel rectangle covers one pixel more than its width, so this line runs just outside
    // the cells: from 5 to 406 around cells at 6 to 405 in the night skin. It needs a margin of at
    // least 1 to be seen.
    painter.drawRect(margin - 1, margin - 1, 20 * cellSize + 1, 14 * cellSize + 1);
    painter.end();
    return OpaquePicture(painting, frame);
}

// Returns both states in one picture twice the button's width, raised on the left and pressed on
// the right. The pressed caption shifts one pixel right and down with its shadow, as if the face
// had sunk.
QImage CaptionButton(const QString& caption, QSize size, const ButtonLook& look, const QColor& matte)
{
    QImage painting = Blank(2 * size.width(), size.height());
    QPainter painter(&painting);
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplying first matters in whole numbers: a height of 32 gives 15, whereas 15 / 32 on its
    // own would be 0.
    painter.setFont(ArtFont(size.height() * 15 / 32, true));
    for (int pressed = 0; pressed < 2; ++pressed) {
        const QRectF face = QRectF(pressed * size.width(), 0, size.width(), size.height()).adjusted(1, 1, -1, -1);
        PaintButtonFace(painter, face, look, pressed);
        const QRectF text = face.translated(pressed, pressed);
        painter.setPen(QColor(0, 0, 0, 110));
        painter.drawText(text.translated(1, 1), Qt::AlignCenter, caption);
        painter.setPen(look.Ink);
        painter.drawText(text, Qt::AlignCenter, caption);
    }
    painter.end();
    return KeyedPicture(painting, matte);
}

QImage SymbolButton(bool cross, int size, const ButtonLook& look, const QColor& matte)
{
    QImage painting = Blank(2 * size, size);
    QPainter painter(&painting);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int pressed = 0; pressed < 2; ++pressed) {
        const QRectF face = QRectF(pressed * size, 0, size, size).adjusted(1, 1, -1, -1);
        PaintButtonFace(painter, face, look, pressed);
        // Insets the mark by 0.3 of the size from the face: at size 20 the face spans 1 to 19 and
        // the mark 7 to 13, moved by one when pressed.
        const QRectF mark = face.adjusted(size * 0.3, size * 0.3, -size * 0.3, -size * 0.3).translated(pressed, pressed);
        painter.setPen(QPen(look.Ink, 2.2, Qt::SolidLine, Qt::RoundCap));
        if (cross) {
            painter.drawLine(mark.topLeft(), mark.bottomRight());
            painter.drawLine(mark.topRight(), mark.bottomLeft());
        } else {
            painter.drawLine(QPointF(mark.left(), mark.bottom()), mark.bottomRight());
        }
    }
    painter.end();
    return KeyedPicture(painting, matte);
}

// Draws the title letter by letter, each finished before the next, taking the colours in turn;
// with four colours the fifth letter has the first again. The colours must not be empty, since the
// index is a remainder of their count. The site's logo works out its width from the same title and
// spacing, so a change here has to be made there too.
void PaintTitle(QPainter& painter, QPointF baseline, int pixelSize, const std::vector<QColor>& colours)
{
    const QString title = QStringLiteral("Blokkari");
    const QFont font = ArtFont(pixelSize, true);
    const QFontMetricsF metrics(font);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPointF at = baseline;
    for (int i = 0; i < title.size(); ++i) {
        QPainterPath letter;
        letter.addText(at, font, title.mid(i, 1));
        const QColor colour = colours[i % colours.size()];
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 120));
        painter.drawPath(letter.translated(2.5, 3));
        // The pale halo is stroked wide and before the letter, so that only its outer part shows
        // around the fill and the dark outline.
        painter.strokePath(letter, QPen(QColor(255, 255, 255, 70), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setPen(QPen(colour.darker(220), 2.2, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
        QLinearGradient fill(at.x(), at.y() - pixelSize * 0.8, at.x(), at.y());
        fill.setColorAt(0, colour.lighter(145));
        fill.setColorAt(1, colour);
        painter.setBrush(fill);
        painter.drawPath(letter);
        // Moves on by the letter's own advance plus 4 percent of the pixel size, 1.68 at size 42.
        at.rx() += metrics.horizontalAdvance(title.at(i)) + pixelSize * 0.04;
    }
    painter.restore();
}

void PaintNumberPlace(QPainter& painter, const QString& caption, const QRect& numberPlace, const QColor& ink,
                      const QColor& strip)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(ArtFont(13, true));
    painter.setPen(ink);
    painter.drawText(QPointF(numberPlace.left(), numberPlace.top() - 5), caption);
    // The strip reaches 4 pixels past the number at each side and 2 above and below, so a place of
    // 128 by 24 gets one of 136 by 28.
    const QRectF sunken = QRectF(numberPlace).adjusted(-4, -2, 4, 2);
    painter.setPen(QPen(strip.darker(150), 1));
    painter.setBrush(strip);
    painter.drawRoundedRect(sunken, 4, 4);
    painter.setPen(QPen(strip.lighter(130), 1));
    painter.drawLine(sunken.bottomLeft() + QPointF(4, 0), sunken.bottomRight() - QPointF(4, 0));
    painter.restore();
}

void PaintPanel(QPainter& painter, const QRectF& area, const QColor& fill, const QColor& edge)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(edge, 1.5));
    painter.setBrush(fill);
    painter.drawRoundedRect(area, 10, 10);
    painter.restore();
}

// Paints a fixed 300 by 120 note with a row of the skin's own bricks below the words. The bricks
// must not be empty, because the row repeats them by remainder.
QImage NotePicture(const QString& words, const QColor& top, const QColor& bottom, const std::vector<QColor>& bricks)
{
    constexpr int Width = 300;
    constexpr int Height = 120;
    constexpr int Brick = 14;
    QImage painting = Blank(Width, Height);
    QPainter painter(&painting);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, Height);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(painting.rect(), gradient);
    painter.setPen(QPen(top.lighter(160), 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(1.5, 1.5, Width - 3, Height - 3));

    PaintNoteWords(painter, words, QPointF(Width / 2.0, 56), bottom.darker(200));

    // Each brick takes 18 pixels with its gap, so 300 / 18 - 2 = 14 fit. The last gap is not
    // needed, hence the + 4 below: left is (300 - 252 + 4) / 2 = 26, and 26 pixels stay free on
    // the right as well.
    const int count = Width / (Brick + 4) - 2;
    const int left = (Width - count * (Brick + 4) + 4) / 2;
    for (int i = 0; i < count; ++i) {
        const auto k = static_cast<int>(i % bricks.size());
        PaintBrick(painter, QRect(left + i * (Brick + 4), Height - Brick - 10, Brick, Brick), bricks[k], k);
    }
    painter.end();
    return OpaquePicture(painting, bottom);
}

QImage SkinIcon(const QImage& painting)
{
    // Unlike the other pictures, the icon uses white both as matte and as key. Clear pixels become
    // pure white, and a visible pixel that blends to pure white is moved to (255, 254, 255).
    return Flatten(painting, Qt::white, Qt::white, true);
}
