#include "mainwindow/newMain.h"

#include "platform/Application.h"
#include "platform/TypedKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

// The toolkit's events reach the window's handlers here. Exceptions must not
// cross the toolkit: each handler runs under the exception display.

bool TForm4::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        Application::HandleExceptions(FServices, [this] { FormActivate(); });
    return QWidget::event(event);
}

void TForm4::keyPressEvent(QKeyEvent* event)
{
    for (const char key : TypedCharacters(*event))
        Application::HandleExceptions(FServices, [this, key] { FormKeyPress(key); });
}

void TForm4::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    Application::HandleExceptions(FServices, [this, point] { FormMouseDown(point.x(), point.y()); });
}

void TForm4::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    Application::HandleExceptions(FServices, [this, point] { FormMouseUp(point.x(), point.y()); });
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
