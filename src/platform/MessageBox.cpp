#include "platform/MessageBox.h"

#include "platform/AnsiText.h"

#include <QApplication>
#include <QMessageBox>
#include <utility>

namespace {
std::function<void(const std::string&)>& MessageHook()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}
}

void ShowMessage(const std::string& text)
{
    if (MessageHook()) {
        MessageHook()(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), FromAnsi(text),
                    QMessageBox::Ok);
    box.exec();
}

void SetMessageHook(std::function<void(const std::string&)> hook)
{
    MessageHook() = std::move(hook);
}
