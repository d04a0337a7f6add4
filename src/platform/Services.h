#pragma once

#include "rules/LocalTime.h"
#include "rules/TRandomSource.h"

#include <functional>
#include <string>

// What the windows ask of the system and a test stands in for. The windows
// are handed one set when they are made; texts are Windows-1252.
struct TServices {
    // Calls back from the event loop once the milliseconds have passed; the
    // thread goes on meanwhile. The time of the animations.
    std::function<void(int milliseconds, std::function<void()> then)> After;
    // A modal message box with the text.
    std::function<void(const std::string& text)> ShowMessage;
    // Opens the address in the user's web browser.
    std::function<void(const std::string& url)> OpenUrl;
    // The local date and time now.
    std::function<TLocalTime()> Now;
    // The one source the windows deal their fields from; the main window
    // seeds it from the clock.
    TRandomSource* Random = nullptr;
};

// The system's own: a timer of the event loop, the message box, the desktop's
// browser, the clock, and one random source.
const TServices& SystemServices();
