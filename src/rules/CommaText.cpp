/*
 * Splits a text into items in one pass from left to right. The constructor and its helpers share
 * the position at, and each helper leaves it just behind what it consumed, so the next step can go
 * on from there. Items are then read by index.
 */
#include "rules/CommaText.h"

#include "rules/StrToInt.h"

namespace {

bool IsBlank(char c)
{
    // Without the unsigned cast, characters above 127 could be negative and count as blanks.
    return c != '\0' && static_cast<unsigned char>(c) <= ' ';
}

void SkipBlanks(const std::string& text, std::size_t& at)
{
    while (at < text.size() && IsBlank(text[at]))
        ++at;
}

// A quoted item runs to the closing quote, or to the end when there is none.
std::string QuotedItem(const std::string& text, std::size_t& at)
{
    std::string item;
    for (++at; at < text.size(); ++at) {
        if (text[at] != '"') {
            item += text[at];
            continue;
        }
        // Two quotes in a row add one and skip both, so "a""b" reads as a"b.
        if (at + 1 < text.size() && text[at + 1] == '"') {
            item += '"';
            ++at;
            continue;
        }
        ++at;
        break;
    }
    return item;
}

std::string PlainItem(const std::string& text, std::size_t& at)
{
    const std::size_t start = at;
    while (at < text.size() && static_cast<unsigned char>(text[at]) > ' ' && text[at] != ',')
        ++at;
    return text.substr(start, at - start);
}

}

CommaText::CommaText(const std::string& value)
{
    // The text ends at a NUL character, as the class library's strings did.
    const std::string text = value.substr(0, value.find('\0'));
    std::size_t at = 0;
    SkipBlanks(text, at);
    while (at < text.size()) {
        FItems.push_back(text[at] == '"' ? QuotedItem(text, at) : PlainItem(text, at));
        SkipBlanks(text, at);
        // One comma is used up per item: a,,b gives a, an empty item and b, while a, gives only a
        // because the loop ends behind the comma.
        if (at < text.size() && text[at] == ',') {
            ++at;
            SkipBlanks(text, at);
        }
    }
}

const std::string& CommaText::Item(int index) const
{
    if (index < 0 || index >= Count())
        throw ListIndexError(index);
    return FItems[static_cast<std::size_t>(index)];
}

std::int32_t CommaText::Integer(int index) const
{
    return StrToInt(Item(index));
}
