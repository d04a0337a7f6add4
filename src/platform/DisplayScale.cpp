#include "platform/DisplayScale.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QtGlobal>
#include <algorithm>
#include <cmath>

void UseWholeScaleFactors()
{
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    bool number = false;
    const double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&number);
    if (number && factor > 0)
        qputenv("QT_SCALE_FACTOR", QByteArray::number(std::max(1L, std::lround(factor))));
}

// An icon looks for NAME@2x.png beside the file itself.
void ShowSharpPicture(QLabel* label, const QString& resource)
{
    label->setPixmap(QIcon(resource).pixmap(QImage(resource).size(), label->devicePixelRatioF()));
}
