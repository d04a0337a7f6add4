#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

// A description file read as the Windows profile functions read it. Section
// names match in any case; a missing file reads as a file without sections.
class IniFile {
public:
    explicit IniFile(const std::filesystem::path& fileName);
    static IniFile FromText(const std::string& text);

    // The entries of a section as key=value texts in file order: values without
    // surrounding blanks or one pair of enclosing quotes, entries with an empty
    // value left out, a repeated key (in any case) once with its first value.
    std::vector<std::string> ReadSectionValues(const std::string& section) const;
    // The names of all sections in file order, each once.
    std::vector<std::string> ReadSections() const;
    // The line, counted from 1, of the first entry of the key in the section; 0 when there is none.
    int LineOf(const std::string& section, const std::string& key) const;

private:
    struct TEntry {
        std::string Key;
        std::string Value;
        int Line;
        // The first entry of its key in its section, in any case.
        bool First;
    };
    struct TSection {
        std::string Name;
        std::vector<TEntry> Entries;
    };

    static constexpr std::size_t NoSection = static_cast<std::size_t>(-1);

    IniFile() = default;
    void ReadLine(const std::string& line, int number, std::size_t& current);
    std::size_t FindSection(const std::string& name) const;
    static std::string FirstLineKey(std::size_t section, const std::string& key);

    std::vector<TSection> FSections;
    // Each section's index by its name in upper case.
    std::unordered_map<std::string, std::size_t> FSectionIndex;
    // The line of each key's first entry in its section (FirstLineKey).
    std::unordered_map<std::string, int> FFirstLines;
};
