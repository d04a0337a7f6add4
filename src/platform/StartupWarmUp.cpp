/*
 * Sets up the process for threads, then runs slow start-up steps on them. Each std::jthread member
 * joins when destroyed, so an object's end waits for work still running.
 */
#include "platform/StartupWarmUp.h"

#include "platform/WavePlayer.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QFontDatabase>
#include <QStringList>
#include <QtGlobal>
#include <fontconfig/fontconfig.h>
#include <malloc.h>

namespace {

constexpr char StartupNotice[] = "DESKTOP_STARTUP_ID";

}

void PutStartupNoticeLast()
{
    const QByteArray notice = qgetenv(StartupNotice);
    if (notice.isNull())
        return;
    qunsetenv(StartupNotice);
    qputenv(StartupNotice, notice);
}

void KeepOneHeap()
{
    mallopt(M_ARENA_MAX, 1);
    // Setting the threshold also stops glibc from raising it when a larger mapped block is freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

// Qt's own FcInit later finds the configuration loaded and returns at once.
TStartupWarmUp::TStartupWarmUp() : FFonts([] { FcInit(); }), FSound([] { WavePlayer::OpenDevice(); }) { }

void TStartupWarmUp::WaitForFonts()
{
    // False after the first join, so a repeated call returns at once.
    if (FFonts.joinable())
        FFonts.join();
}

TDisplayWarmUp::TDisplayWarmUp(TStartupWarmUp& startup)
{
    startup.WaitForFonts();
    FFontDatabase = std::jthread([] { QFontDatabase::families(); });
    FSessionBus = std::jthread([] { QDBusConnection::sessionBus(); });
}
