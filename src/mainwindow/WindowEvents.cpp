#include "mainwindow/newMain.h"

#include "platform/Application.h"
#include "platform/TypedKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

// The toolkit's events reach the window's handlers here. Exceptions must not
// cross the toolkit: each handler runs under the exception display.

// The keyboard's cursor is off the canvas while a handler draws, so that
// nothing drawn mixes with its frame; it comes back when the handler's
// animations have played.
void TForm4::RunHandler(const std::function<void()>& handler)
{
    EraseCursor();
    Application::HandleExceptions(FServices, handler);
    FClock.WhenIdle([this] { ShowCursor(); });
}

bool TForm4::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        RunHandler([this] { FormActivate(); });
    return QWidget::event(event);
}

void TForm4::keyPressEvent(QKeyEvent* event)
{
    if (IsFieldKey(event->key())) {
        RunHandler([this, key = event->key()] { FormKeyDown(key); });
        return;
    }
    for (const char key : TypedCharacters(*event))
        RunHandler([this, key] { FormKeyPress(key); });
}

// The mouse on the field takes over from the keyboard's cursor.
void TForm4::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    RunHandler([this, point] {
        if (OnField(point.x(), point.y()))
            FCursor.Hide();
        FormMouseDown(point.x(), point.y());
    });
}

void TForm4::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    RunHandler([this, point] { FormMouseUp(point.x(), point.y()); });
}

void TForm4::mouseMoveEvent(QMouseEvent* event)
{
    if (FOnMouseMove == nullptr)
        return;
    const QPoint point = event->position().toPoint();
    (this->*FOnMouseMove)(point.x(), point.y());
}

// Closing the main window ends the program, whatever other window is open.
void TForm4::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    QCoreApplication::quit();
}
