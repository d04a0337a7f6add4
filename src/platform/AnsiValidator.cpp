/*
 * Accepts an edit's input only if it survives conversion to Windows-1252.
 */
#include "platform/AnsiValidator.h"

#include "platform/AnsiText.h"

QValidator::State AnsiValidator::validate(QString& input, int&) const
{
    return IsAnsiText(input) ? Acceptable : Invalid;
}
