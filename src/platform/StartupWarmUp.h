#pragma once

#include <thread>

// Qt takes the desktop's start-up notice (DESKTOP_STARTUP_ID) out of the
// environment while it connects to the display, when the start-up's threads
// already read the environment; taking a variable out moves every variable
// after it, under a reader's feet. Called before any thread starts, this puts
// the notice last, where taking it out moves nothing.
void PutStartupNoticeLast();

// Each thread would get a heap of its own, and a start-up thread's heap stays
// behind with the thread's freed memory in it; large blocks (a skin file's
// bytes, a picture converted once) would be kept for reuse. Called before any
// thread starts: every thread allocates from the one heap, and a block of
// 128 KiB or more goes back to the system when freed.
void KeepOneHeap();

// Two slow steps of the first start need no display: reading the font
// configuration and opening the sound device. They run on threads of their own
// while the application connects to the display, instead of one after another
// in front of the first window.
class TStartupWarmUp {
public:
    TStartupWarmUp();

    // The first window's text needs the font configuration. The sound device
    // is waited for by the first sound read or played.
    void WaitForFonts();

private:
    std::jthread FFonts;
    std::jthread FSound;
};

// Two more run beside the building of the main window once the display is
// there: filling Qt's font database, and connecting to the desktop's session
// bus, which Qt's accessibility bridge waits for at the first caption (a few
// milliseconds, more where no bus runs and the library tries to start one).
// Qt guards both with locks of its own, so the main thread simply waits where
// it needs one before it is ready. Made after the application object and
// ended before it.
class TDisplayWarmUp {
public:
    explicit TDisplayWarmUp(TStartupWarmUp& startup);

private:
    std::jthread FFontDatabase;
    std::jthread FSessionBus;
};
