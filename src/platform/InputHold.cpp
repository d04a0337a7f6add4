#include "platform/InputHold.h"

#include <QApplication>
#include <QEvent>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace {

// What the player does: pressing, moving, typing, closing, activating.
bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Close:
    case QEvent::WindowActivate:
        return true;
    default:
        return false;
    }
}

int LoopLevel()
{
    return QThread::currentThread()->loopLevel();
}

// The widget a receiver belongs to: itself, or the one a window shows.
QWidget* WidgetOf(QObject* receiver)
{
    if (auto* widget = qobject_cast<QWidget*>(receiver))
        return widget;
    if (auto* window = qobject_cast<QWindow*>(receiver))
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->windowHandle() == window)
                return widget;
    return nullptr;
}

// A modal box, such as a message shown by what follows an animation, is
// answered while the game's windows wait.
bool InModalBox(QObject* receiver)
{
    const QWidget* modal = QApplication::activeModalWidget();
    const QWidget* widget = WidgetOf(receiver);
    return modal != nullptr && widget != nullptr && (widget == modal || modal->isAncestorOf(widget));
}

}

TInputHold& TInputHold::Instance()
{
    static QPointer<TInputHold> hold;
    if (hold.isNull())
        hold = new TInputHold(QCoreApplication::instance());
    return *hold;
}

TInputHold::TInputHold(QObject* application) : QObject(application)
{
    application->installEventFilter(this);
}

void TInputHold::Begin()
{
    ++FHolds;
}

void TInputHold::End()
{
    if (--FHolds == 0 && !FHeld.empty())
        ScheduleDelivery();
}

// Only what comes from the window system (or stands in for it in a test) is
// held; what the program sends itself, as close() does, goes through.
bool TInputHold::eventFilter(QObject* receiver, QEvent* event)
{
    if (!event->spontaneous() || !IsInput(event->type()) || FPassingLevel == LoopLevel())
        return false;
    if (!Holding() || InModalBox(receiver))
        return false;
    FHeld.push_back({receiver, std::unique_ptr<QEvent>(event->clone())});
    return true;
}

void TInputHold::ScheduleDelivery()
{
    if (FScheduled)
        return;
    FScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FScheduled = false;
            DeliverNext();
        },
        Qt::QueuedConnection);
}

// One event at a time from the event loop, so that an event whose handler
// runs a loop of its own has the next ones handed on inside it, and one that
// starts an animation holds the rest again.
void TInputHold::DeliverNext()
{
    if (FHolds > 0 || FHeld.empty())
        return;
    THeld held = std::move(FHeld.front());
    FHeld.pop_front();
    if (!FHeld.empty())
        ScheduleDelivery();
    if (held.Receiver.isNull())
        return;
    const int outer = std::exchange(FPassingLevel, LoopLevel());
    // Straight to the application's notify, which keeps the event spontaneous,
    // as the window system's own delivery does.
    QCoreApplication::instance()->notify(held.Receiver, held.Event.get());
    FPassingLevel = outer;
}
