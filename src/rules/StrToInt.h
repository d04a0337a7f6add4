#pragma once

#include "rules/Exception.h"

#include <cstdint>
#include <string>

// Reads an integer as the class library does: leading blanks, an optional
// sign, then decimal digits or hexadecimal digits after "$" or "0x". Anything
// else raises "'%s' is not a valid integer value".
std::int32_t StrToInt(const std::string& text);

// The class library's error for a list item that does not exist.
Exception ListIndexError(int index);
