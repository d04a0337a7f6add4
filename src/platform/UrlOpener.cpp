#include "platform/UrlOpener.h"

#include "platform/AnsiText.h"

#include <QDesktopServices>
#include <QUrl>
#include <utility>

namespace {
std::function<void(const std::string&)>& UrlHook()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}
}

void OpenUrl(const std::string& url)
{
    if (UrlHook()) {
        UrlHook()(url);
        return;
    }
    QDesktopServices::openUrl(QUrl(FromAnsi(url)));
}

void SetUrlHook(std::function<void(const std::string&)> hook)
{
    UrlHook() = std::move(hook);
}
