/*
 * Decodes the address into Qt's text and hands it to the desktop, without reporting the outcome.
 */
#include "platform/UrlOpener.h"

#include "platform/AnsiText.h"

#include <QDesktopServices>
#include <QUrl>

void OpenInBrowser(const std::string& url)
{
    QDesktopServices::openUrl(QUrl(FromAnsi(url)));
}
