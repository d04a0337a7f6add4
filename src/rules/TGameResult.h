#pragma once

#include <cstdint>

// The scores of a finished game: the total, and the running game score at the
// end of levels 1 to 3 (0 for a level the game did not reach).
struct TGameResult {
    std::int32_t Total = 0;
    std::int32_t Level1 = 0;
    std::int32_t Level2 = 0;
    std::int32_t Level3 = 0;
};
