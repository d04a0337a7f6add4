#pragma once

#include "platform/Services.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

// Services that record what they are asked and return at once: no message
// box, no browser; the clock stands at Time. Their timer is a fake clock:
// every wait ends at once, or, while HoldTime is set, stays due until the
// test lets time pass. The random source is their own.
struct TTestServices : TServices {
    TTestServices();
    TTestServices(const TTestServices&) = delete;
    TTestServices& operator=(const TTestServices&) = delete;

    // The next wait that is due ends; false when none is.
    bool Tick();
    // Every wait ends, and those they start, and input held meanwhile is
    // handed on, until nothing is left waiting.
    void PassTime();
    std::size_t Due() const { return FDue.size(); }

    // Every wait asked for, in milliseconds, in order.
    std::vector<int> Pauses;
    bool HoldTime = false;
    std::vector<std::string> Messages;
    std::vector<std::string> OpenedUrls;
    TLocalTime Time{2024, 6, 9, 20, 15, 0};
    TRandomSource Source;

private:
    std::deque<std::function<void()>> FDue;
    bool FTicking = false;
};
