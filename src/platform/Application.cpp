#include "platform/Application.h"

#include "platform/AnsiText.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QWidget>

namespace Application {

void SetTitle(const std::string& title)
{
    QApplication::setApplicationName(FromAnsi(title));
    QApplication::setApplicationDisplayName(FromAnsi(title));
}

void ShowException(const Exception& error)
{
    ShowMessage(error.Message());
}

void HandleExceptions(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const Exception& error) {
        ShowException(error);
    } catch (const std::exception& error) {
        // Not the library's, but no exception may cross the toolkit's event loop.
        ShowMessage(error.what());
    }
}

void Minimize()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->showMinimized();
}

int Run()
{
    return QApplication::exec();
}

}
