#include "platform/Services.h"

#include "platform/MessageBox.h"
#include "platform/UrlOpener.h"

#include <chrono>
#include <thread>

namespace {

void Wait(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}

const TServices& SystemServices()
{
    static const TServices services{Wait, ShowMessageBox, OpenInBrowser, LocalTimeNow};
    return services;
}
