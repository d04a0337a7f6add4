/*
 * Parses a description file into sections and entries, then answers lookups from them. FromText
 * feeds trimmed lines to ReadLine, which keeps the current section between calls and fills the
 * section list together with two hash indexes. Those indexes use upper-case names, so lookups
 * ignore case, while the lists keep the spelling and order of the file.
 */
#include "rules/IniFile.h"

#include "rules/TextCase.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

constexpr const char* Blanks = " \t\r\n\v\f";

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(Blanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

// The profile functions drop one pair of matching quotes around a value.
std::string Unquoted(const std::string& value)
{
    // The size test keeps a lone quote character from serving as both the opening and the closing
    // one.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// Editors on other systems often start the file with a UTF-8 byte order mark.
std::string WithoutByteOrderMark(const std::string& text)
{
    return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
}

}

IniFile::IniFile(const std::filesystem::path& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    if (in)
        *this = FromText(std::string(std::istreambuf_iterator<char>(in), {}));
}

IniFile IniFile::FromText(const std::string& text)
{
    IniFile file;
    std::istringstream lines(WithoutByteOrderMark(text));
    std::size_t current = NoSection;
    int number = 0;
    // The number grows for blank lines and comments too, so LineOf matches what an editor shows.
    // Trimming also removes the carriage return that getline leaves on Windows line ends.
    for (std::string line; std::getline(lines, line);)
        file.ReadLine(Trimmed(line), ++number, current);
    return file;
}

void IniFile::ReadLine(const std::string& line, int number, std::size_t& current)
{
    if (line.empty() || line.front() == ';')
        return;
    // The last bracket closes the name, so [a]b] names the section a]b. A line with an opening
    // bracket but no closing one is treated as an entry.
    const std::size_t close = line.rfind(']');
    if (line.front() == '[' && close != std::string::npos) {
        const std::string name = Trimmed(line.substr(1, close - 1));
        // A section that comes again goes on where its first part ended.
        const auto [at, added] = FSectionIndex.try_emplace(UpperCase(name), FSections.size());
        current = at->second;
        if (added)
            FSections.push_back({name, {}});
        return;
    }
    const std::size_t equals = line.find('=');
    // Entries ahead of the first section header are dropped, as are lines without an equals sign.
    if (current == NoSection || equals == std::string::npos)
        return;
    const std::string key = Trimmed(line.substr(0, equals));
    // Looked up by hash, so that a section of many keys reads in linear time.
    const bool first = FFirstLines.try_emplace(FirstLineKey(current, key), number).second;
    // Trimmed before the quotes come off, so blanks inside the quotes survive. Only the first
    // equals sign splits the line; later ones belong to the value.
    FSections[current].Entries.push_back({key, Unquoted(Trimmed(line.substr(equals + 1))), number, first});
}

std::size_t IniFile::FindSection(const std::string& name) const
{
    const auto found = FSectionIndex.find(UpperCase(name));
    return found == FSectionIndex.end() ? NoSection : found->second;
}

// A key in upper case cannot hold the line break that ends it.
std::string IniFile::FirstLineKey(std::size_t section, const std::string& key)
{
    // Without the separator, key A1 in section 2 and key A in section 12 would both become A12.
    return UpperCase(key) + '\n' + std::to_string(section);
}

std::vector<std::string> IniFile::ReadSectionValues(const std::string& section) const
{
    std::vector<std::string> values;
    const std::size_t found = FindSection(section);
    if (found == NoSection)
        return values;
    for (const TEntry& entry : FSections[found].Entries)
        if (entry.First && !entry.Value.empty())
            values.push_back(entry.Key + "=" + entry.Value);
    return values;
}

int IniFile::LineOf(const std::string& section, const std::string& key) const
{
    const std::size_t found = FindSection(section);
    if (found == NoSection)
        return 0;
    const auto line = FFirstLines.find(FirstLineKey(found, key));
    return line == FFirstLines.end() ? 0 : line->second;
}

std::vector<std::string> IniFile::ReadSections() const
{
    std::vector<std::string> names;
    for (const TSection& section : FSections)
        names.push_back(section.Name);
    return names;
}
