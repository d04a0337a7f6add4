#include "platform/UrlLink.h"

#include "platform/Services.h"

#include <QFont>
#include <QMouseEvent>
#include <QPalette>

// The link's blue and underline are its own colour and font, not a style
// sheet: a style sheet brings in Qt's whole style-sheet engine, some 0.4 MiB
// at start-up. Everything else still comes from the window.
UrlLink::UrlLink(QWidget* parent) : QLabel(parent), FServices(&SystemServices())
{
    setCursor(Qt::PointingHandCursor);
    QPalette blue;
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    setPalette(blue);
    QFont underlined;
    underlined.setUnderline(true);
    setFont(underlined);
}

void UrlLink::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !FUrl.empty())
        FServices->OpenUrl(FUrl);
}
