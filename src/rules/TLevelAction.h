#pragma once

#include <cstdint>
#include <string>

enum TLevelActionKind : std::int32_t { lkNone = 0, lkMove = 1, lkReplace = 2 };

// One recorded change of a decorative picture at the start of a level.
struct TLevelAction {
    std::int32_t AtLevel = 0;
    std::int32_t Kind = lkNone;
    std::string Argument;
};
