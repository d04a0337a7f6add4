#include "platform/Application.h"

#include "platform/AnsiText.h"
#include "platform/Services.h"

#include <QApplication>
#include <QFont>
#include <QWidget>

namespace Application {

// The name alone, which the main window and the message boxes bear: a display
// name would be appended to every window's caption ("Highscores — Blokkari").
void SetTitle(const std::string& title)
{
    QApplication::setApplicationName(FromAnsi(title));
}

// Liberation Sans and Arimo share Arial's widths, which the forms were laid
// out against; the desktop's own substitute for an unknown face is wider.
void SubstituteFormFont()
{
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
}

void ShowException(const TServices& services, const Exception& error)
{
    services.ShowMessage(error.Message());
}

void HandleExceptions(const TServices& services, const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const Exception& error) {
        ShowException(services, error);
    } catch (const std::exception& error) {
        // Not the library's, but no exception may cross the toolkit's event loop.
        services.ShowMessage(error.what());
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
