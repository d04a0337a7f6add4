/*
 * Shows one text with an OK button and returns once the box is closed.
 */
#include "platform/MessageBox.h"

#include "platform/AnsiText.h"

#include <QApplication>
#include <QMessageBox>

void ShowMessageBox(const std::string& text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), FromAnsi(text), QMessageBox::Ok);
    box.exec();
}
