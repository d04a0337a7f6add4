#pragma once

#include <thread>

// Slow steps of the first start that need no display (reading the font
// configuration, opening the sound device) run on threads of their own while
// the application connects to the display, instead of one after another in
// front of the first window. Once the display is there, two more run beside
// the building of the main window: filling Qt's font database, and connecting
// to the desktop's session bus, which Qt's accessibility bridge waits for at
// the first caption (a few milliseconds, more where no bus runs and the
// library tries to start one).
class TStartupWarmUp {
public:
    TStartupWarmUp();

    // Called once the application object exists. Qt guards both the font
    // database and the bus connection with locks of its own, so the main
    // thread simply waits where it needs one before it is ready.
    void DisplayConnected();

private:
    std::jthread FFonts;
    std::jthread FSound;
    std::jthread FSessionBus;
};
