/*
 * Turns a key event into ANSI text, settling Escape and Ctrl with a letter by key code first.
 */
#include "platform/TypedKeys.h"

#include "platform/AnsiText.h"

#include <QKeyEvent>

std::string TypedCharacters(const QKeyEvent& event)
{
    if (event.key() == Qt::Key_Escape)
        return std::string(1, '\x1b');
    // Ctrl+C gives 3, with or without Shift.
    if ((event.modifiers() & Qt::ControlModifier) && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
        return std::string(1, static_cast<char>(event.key() - Qt::Key_A + 1));
    return ToAnsi(event.text());
}
