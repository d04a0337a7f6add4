#include "rules/CommaText.h"
#include "rules/Exception.h"
#include "rules/IniFile.h"
#include "rules/LevelActionReader.h"
#include "rules/SkinValues.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Any text as a description file: read whole, every value taken as the loader
// takes them; only the library's exceptions may come out.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const IniFile file = IniFile::FromText(std::string(reinterpret_cast<const char*>(data), size));
    ReadLevelActions(file);
    for (const std::string& section : file.ReadSections())
        for (const std::string& entry : file.ReadSectionValues(section)) {
            try {
                ReadPosition(entry);
            } catch (const Exception&) {
            }
            try {
                const CommaText items(EntryValue(entry));
                for (int i = 0; i < items.Count(); ++i)
                    items.Integer(i);
            } catch (const Exception&) {
            }
        }
    return 0;
}
