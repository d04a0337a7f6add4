#pragma once

#include "platform/Services.h"

#include <string>
#include <vector>

// Services that record what they are asked and return at once: no wait, no
// message box, no browser; the clock stands at Time.
struct TTestServices : TServices {
    TTestServices();
    TTestServices(const TTestServices&) = delete;
    TTestServices& operator=(const TTestServices&) = delete;

    std::vector<int> Pauses;
    std::vector<std::string> Messages;
    std::vector<std::string> OpenedUrls;
    TLocalTime Time{2024, 6, 9, 20, 15, 0};
};
