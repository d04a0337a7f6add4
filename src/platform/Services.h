#pragma once

#include "rules/LocalTime.h"

#include <functional>
#include <string>

// What the windows ask of the system and a test stands in for. The windows
// are handed one set when they are made; texts are Windows-1252.
struct TServices {
    // Waits on the UI thread; no input is handled meanwhile.
    std::function<void(int milliseconds)> Pause;
    // A modal message box with the text.
    std::function<void(const std::string& text)> ShowMessage;
    // Opens the address in the user's web browser.
    std::function<void(const std::string& url)> OpenUrl;
    // The local date and time now.
    std::function<TLocalTime()> Now;
};

// The system's own: a plain wait, the message box, the desktop's browser, the clock.
const TServices& SystemServices();
