/*
 * Compares names by upper-casing copies of both; bytes from 0x80 up pass unchanged, so UTF-8
 * sequences stay whole.
 */
#include "rules/TextCase.h"

#include <algorithm>
#include <cctype>

std::string UpperCase(const std::string& text)
{
    std::string upper = text;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) {
        return c < 0x80 ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
    });
    return upper;
}

bool SameText(const std::string& a, const std::string& b)
{
    return UpperCase(a) == UpperCase(b);
}
