/*
 * Decides from the text alone, without touching the disk, whether a name may serve as a folder or
 * file of a skin. IsSkinFilePath splits a path at a backslash and puts the folder part and the
 * rest through separate tests.
 */
#include "rules/SkinPaths.h"

#include "rules/TextParts.h"

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool HasDrive(const std::string& name)
{
    return name.size() >= 2 && name[1] == ':';
}

// A hand-edited settings file may hold a NUL or another control character.
bool HasControlCharacter(const std::string& name)
{
    // The unsigned cast keeps accented characters, which may be negative as char, from counting as
    // control characters.
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F')
            return true;
    return false;
}

}

bool IsFolderName(const std::string& name)
{
    return !name.empty() && name != ".." && !HasDrive(name) && !HasControlCharacter(name)
        && name.find_first_of("\\/") == std::string::npos;
}

bool IsSkinFolderName(const std::string& name)
{
    return IsFolderName(name) || name == "..";
}

bool IsFileNameInside(const std::string& name)
{
    if (name.empty() || IsSeparator(name.front()) || HasDrive(name))
        return false;
    std::string component;
    // The added slash ends the last component, so that a\.. is refused as well as a\..\b.
    for (const char c : name + "/") {
        if (!IsSeparator(c)) {
            component += c;
            continue;
        }
        if (component == "..")
            return false;
        component.clear();
    }
    return true;
}

bool IsSkinFilePath(const std::string& path)
{
    return IsSkinFolderName(TextBefore(path, "\\")) && IsFileNameInside(TextAfter(path, "\\"));
}
