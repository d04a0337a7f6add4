#include "platform/StartupWarmUp.h"

#include "platform/WavePlayer.h"

#include <QDBusConnection>
#include <QFontDatabase>
#include <QStringList>
#include <fontconfig/fontconfig.h>

// Qt's own FcInit later finds the configuration loaded and returns at once.
TStartupWarmUp::TStartupWarmUp() : FFonts([] { FcInit(); }), FSound([] { WavePlayer::OpenDevice(); }) { }

void TStartupWarmUp::WaitForFonts()
{
    if (FFonts.joinable())
        FFonts.join();
}

TDisplayWarmUp::TDisplayWarmUp(TStartupWarmUp& startup)
{
    startup.WaitForFonts();
    FFontDatabase = std::jthread([] { QFontDatabase::families(); });
    FSessionBus = std::jthread([] { QDBusConnection::sessionBus(); });
}
