/*
 * Cuts pieces out of a text at the first match of a separator, returning copies.
 */
#include "rules/TextParts.h"

std::string TextBefore(const std::string& text, const std::string& separator)
{
    const std::size_t at = text.find(separator);
    return at == std::string::npos ? std::string() : text.substr(0, at);
}

std::string TextAfter(const std::string& text, const std::string& separator)
{
    const std::size_t at = text.find(separator);
    // Later separators stay in the result: "a=b=c" cut at "=" gives "b=c".
    return at == std::string::npos ? text : text.substr(at + separator.size());
}

std::string TextBetween(const std::string& text, const std::string& first, const std::string& second)
{
    const std::size_t start = text.find(first);
    if (start == std::string::npos)
        return {};
    const std::size_t from = start + first.size();
    // Searching from behind the first separator lets both be equal: "a|b|c" with "|" twice gives
    // "b".
    const std::size_t end = text.find(second, from);
    return end == std::string::npos ? std::string() : text.substr(from, end - from);
}
