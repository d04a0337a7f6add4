/*
 * Keeps pixel art sharp on scaled screens: scale factors are rounded to whole numbers before the
 * application starts, and pictures are then read from the resources in plain or 2x form through
 * one PNG-only loader.
 */
#include "platform/DisplayScale.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QtGlobal>
#include <algorithm>
#include <cmath>

void UseWholeScaleFactors()
{
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    bool number = false;
    const double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&number);
    // An unset or non-numeric variable is left alone; 0.4 would round to 0, so the result is held
    // at 1 or more.
    if (number && factor > 0)
        qputenv("QT_SCALE_FACTOR", QByteArray::number(std::max(1L, std::lround(factor))));
}

namespace {

// Named as PNG and never guessed: guessing a format loads every image plugin.
QImage ResourcePicture(const QString& resource)
{
    QImageReader reader(resource, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// NAME@2x.png beside NAME.png, at twice the size and shown at the same size.
QPixmap DoubleSizePicture(const QString& resource)
{
    // Cuts the four characters of ".png" before adding the new ending; a failed read gives a null
    // pixmap, which both callers test for.
    QPixmap picture = QPixmap::fromImage(ResourcePicture(resource.chopped(4) + QStringLiteral("@2x.png")));
    picture.setDevicePixelRatio(2);
    return picture;
}

}

void ShowSharpPicture(QLabel* label, const QString& resource)
{
    const QPixmap sharp = label->devicePixelRatioF() >= 2 ? DoubleSizePicture(resource) : QPixmap();
    label->setPixmap(sharp.isNull() ? QPixmap::fromImage(ResourcePicture(resource)) : sharp);
}

QIcon ResourceIcon(const QString& resource)
{
    QIcon icon(QPixmap::fromImage(ResourcePicture(resource)));
    // Both sizes go into the icon, so Qt can choose by the screen it draws on.
    if (const QPixmap sharp = DoubleSizePicture(resource); !sharp.isNull())
        icon.addPixmap(sharp);
    return icon;
}
