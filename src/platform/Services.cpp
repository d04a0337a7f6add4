/*
 * Builds the one set of system services on first use and returns the same set on later calls.
 */
#include "platform/Services.h"

#include "platform/MessageBox.h"
#include "platform/UrlOpener.h"

#include <QCoreApplication>
#include <QTimer>
#include <utility>

namespace {

void After(int milliseconds, std::function<void()> then)
{
    // With the application as context, the callback is dropped if that object is destroyed first.
    QTimer::singleShot(milliseconds, QCoreApplication::instance(), std::move(then));
}

}

const TServices& SystemServices()
{
    static TRandomSource random;
    static const TServices services{After, ShowMessageBox, OpenInBrowser, LocalTimeNow, &random};
    return services;
}
