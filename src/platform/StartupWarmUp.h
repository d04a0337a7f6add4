#pragma once

#include <thread>

// Two slow steps of the first start need no display: reading the font
// configuration and opening the sound device. They run on threads of their own
// while the application connects to the display, instead of one after another
// in front of the first window.
class TStartupWarmUp {
public:
    TStartupWarmUp();

    // The first window's text needs the font configuration. The sound device
    // is waited for only by the first sound.
    void WaitForFonts();

private:
    std::jthread FFonts;
    std::jthread FSound;
};
