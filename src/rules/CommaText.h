#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A list of texts filled from comma text by the class library's rules: items
// end at a comma or a blank, blanks around items are skipped, and an item in
// double quotes may hold blanks and commas ("" inside stands for one quote).
class CommaText {
public:
    explicit CommaText(const std::string& text);

    int Count() const { return static_cast<int>(FItems.size()); }
    // Raises the list index error for an item that does not exist.
    const std::string& Item(int index) const;
    // The item read by StrToInt.
    std::int32_t Integer(int index) const;

private:
    std::vector<std::string> FItems;
};
