#include "platform/UrlLink.h"

#include "platform/Services.h"

#include <QMouseEvent>

UrlLink::UrlLink(QWidget* parent) : QLabel(parent), FServices(&SystemServices())
{
    setCursor(Qt::PointingHandCursor);
}

void UrlLink::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !FUrl.empty())
        FServices->OpenUrl(FUrl);
}
