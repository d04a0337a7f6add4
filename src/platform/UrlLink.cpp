#include "platform/UrlLink.h"

#include "platform/UrlOpener.h"

#include <QMouseEvent>

UrlLink::UrlLink(QWidget* parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void UrlLink::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !FUrl.empty())
        OpenUrl(FUrl);
}
