#include "platform/StartupWarmUp.h"

#include "platform/WavePlayer.h"

#include <fontconfig/fontconfig.h>

// Qt's own FcInit later finds the configuration loaded and returns at once.
TStartupWarmUp::TStartupWarmUp() : FFonts([] { FcInit(); }), FSound([] { WavePlayer::OpenDevice(); }) { }

void TStartupWarmUp::WaitForFonts()
{
    if (FFonts.joinable())
        FFonts.join();
}
