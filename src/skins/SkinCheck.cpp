#include "skins/SkinCheck.h"

#include "platform/Colour.h"
#include "platform/FileSystem.h"
#include "rules/CommaText.h"
#include "rules/IniFile.h"
#include "rules/SkinPaths.h"
#include "rules/SkinValues.h"
#include "rules/TextCase.h"
#include "skins/SkinFiles.h"
#include "skins/SkinReader.h"
#include "skins/TSkinState.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

namespace {

const char* const ButtonKeys[] = { "ABOUT", "MINIMIZE", "CLOSE", "HISCORE", "NEWGAME" };
const char* const ButtonFiles[] = { "about.bmp", "minimize.bmp", "close.bmp", "hiscore.bmp", "newgame.bmp" };
const char* const KnownImageKeys[] = { "INVISIBLE", "ABOUT", "MINIMIZE", "CLOSE", "HISCORE", "NEWGAME", "GRID" };
constexpr int QuitSoundLimitMs = 1000;

// The number of single-letter edits between two texts.
std::size_t EditDistance(const std::string& a, const std::string& b)
{
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({ row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1) });
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::vector<char> FileBytes(const std::string& path)
{
    std::ifstream in(ResolveFileName(path), std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

std::uint32_t LittleEndian(const std::vector<char>& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// How long a PCM wave file plays; -1 when it is no such file.
int WaveMilliseconds(const std::vector<char>& bytes)
{
    if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF"
        || std::string(bytes.begin() + 8, bytes.begin() + 12) != "WAVE")
        return -1;
    std::uint32_t byteRate = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id(
            bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4);
        const std::uint32_t size = LittleEndian(bytes, at + 4, 4);
        if (id == "fmt " && at + 20 <= bytes.size() && LittleEndian(bytes, at + 8, 2) == 1)
            byteRate = LittleEndian(bytes, at + 16, 4);
        if (id == "data" && byteRate > 0)
            return static_cast<int>(std::uint64_t{ size } * 1000 / byteRate);
        at += 8 + std::uint64_t{ size } + size % 2;
    }
    return -1;
}

class TSkinChecker {
public:
    explicit TSkinChecker(const std::string& folder)
        : FFolder(folder)
        , FDescription(IniFile(ResolveFileName(folder + "\\blokkari.ini")))
    {
    }

    std::vector<TSkinProblem> Run()
    {
        if (!FileExists(FFolder + "\\blokkari.ini")) {
            Error("blokkari.ini", "the folder has no description file");
            return FProblems;
        }
        const auto load = ReadSkin(FFolder, { true, true, 0 },
            [this](const std::string& section, const std::string& entry, const std::string& message) {
                EntryError(section, entry, message);
            });
        CheckSquaresOrder();
        CheckImageKeys();
        if (load) {
            CheckBricks(*load);
            CheckField(*load);
            CheckLevelActions(load->Skin);
            CheckBase(load->Skin);
        }
        CheckButtons();
        CheckSounds();
        CheckNotesAndIcon();
        CheckUnusedFiles();
        return FProblems;
    }

private:
    void Add(bool error, const std::string& file, const std::string& section, const std::string& key,
        const std::string& message)
    {
        const int line = key.empty() ? 0 : FDescription.LineOf(section, key);
        FProblems.push_back({ error, file, line, section, key, message });
    }
    void Error(const std::string& file, const std::string& message) { Add(true, file, "", "", message); }
    void Warning(const std::string& file, const std::string& message) { Add(false, file, "", "", message); }
    void EntryWarning(const std::string& section, const std::string& key, const std::string& message)
    {
        Add(false, "blokkari.ini", section, key, message);
    }

    void EntryError(const std::string& section, const std::string& entry, const std::string& message)
    {
        if (entry.empty())
            Add(true, section == "images" ? "bg.bmp" : "blokkari.ini", "", "", message);
        else
            Add(true, "blokkari.ini", section, EntryKey(entry), message);
    }

    std::string Path(const std::string& file) const { return FFolder + "\\" + file; }

    void CheckSquaresOrder()
    {
        const std::vector<std::string> entries = FDescription.ReadSectionValues("squares");
        const auto squares = std::find_if(
            entries.begin(), entries.end(), [](const std::string& entry) { return HasKey(entry, "SQUARES"); });
        for (auto entry = squares; entry != entries.end(); ++entry)
            if (HasKey(*entry, "INVISIBLE") || HasKey(*entry, "BASE"))
                EntryWarning("squares", EntryKey(*entry), "comes after SQUARES, so it does not act on the bricks");
    }

    void CheckImageKeys()
    {
        int pictures = 0;
        for (const std::string& entry : FDescription.ReadSectionValues("images")) {
            if (FindKey(entry, { "INVISIBLE", "ABOUT", "MINIMIZE", "CLOSE", "HISCORE", "NEWGAME" }) >= 0)
                continue;
            if (++pictures == 31)
                EntryWarning(
                    "images", EntryKey(entry), "more than 30 pictures: this one and the ones after it are not shown");
            const std::string key = UpperCase(EntryKey(entry));
            for (const char* known : KnownImageKeys)
                if (!HasKey(entry, "GRID") && EditDistance(key, known) <= 2)
                    EntryWarning("images", EntryKey(entry),
                        std::string("is read as a decorative picture; did you mean ") + known + "?");
        }
    }

    void CheckBricks(const TSkinLoad& load)
    {
        if (!load.HasBricks)
            return;
        const Bitmap bricks = LoadSkinBitmap(Path("squares.bmp"), load.Skin.FBaseSkinFolder);
        const int pieces = load.Skin.FColourCount + 1;
        if (pieces > 0 && bricks.Width() % pieces != 0)
            Warning("squares.bmp",
                "its width " + std::to_string(bricks.Width()) + " is not a multiple of SQUARES + 1 ("
                    + std::to_string(pieces) + ")");
    }

    void CheckField(const TSkinLoad& load)
    {
        const TSkinState& skin = load.Skin;
        if (!skin.FGridBitmap || !skin.FBrickImages || !skin.FGridImage)
            return;
        const int width = 20 * skin.FBrickImages->Width() + 2 * load.Offset.X;
        const int height = 14 * skin.FBrickImages->Height() + 2 * load.Offset.Y;
        const std::string file = skin.FGridImage->Name;
        if (skin.FGridBitmap->Width() != width || skin.FGridBitmap->Height() != height)
            Warning(file,
                "the field picture is " + std::to_string(skin.FGridBitmap->Width()) + " x "
                    + std::to_string(skin.FGridBitmap->Height()) + ", the field with its OFFSET "
                    + std::to_string(width) + " x " + std::to_string(height));
        const QImage& picture = skin.FGridBitmap->Image();
        const QRgb seeThrough = ToQColor(skin.FGridImage->Transparent).rgb();
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixel(x, y) == seeThrough)
                    return Warning(
                        file, "the field picture holds the see-through colour, which shows through the field");
    }

    void CheckLevelActions(const TSkinState& skin)
    {
        for (const TLevelAction& action : skin.FLevelActions) {
            if (action.Kind == lkNone)
                continue;
            const std::string name = CommaText(action.Argument).Count() > 0 ? CommaText(action.Argument).Item(0) : "";
            const bool present = std::any_of(skin.FExtraImages.begin(), skin.FExtraImages.end(),
                [&](const auto& picture) { return picture && picture->Name == name + ".bmp"; });
            if (!present)
                LevelActionWarning(action, "names the picture \"" + name + "\", which the skin does not have");
        }
    }

    // The entry of the level's section that recorded the action.
    void LevelActionWarning(const TLevelAction& action, const std::string& message)
    {
        for (const std::string& section : FDescription.ReadSections())
            if (IsLevelSection(section) && SectionLevel(section) == action.AtLevel)
                for (const std::string& entry : FDescription.ReadSectionValues(section))
                    if (EntryValue(entry) == action.Argument)
                        return EntryWarning(section, EntryKey(entry), message);
    }

    void CheckBase(const TSkinState& skin)
    {
        if (!skin.FBaseSkinFolder.empty() && !DirectoryExists(skin.FBaseSkinFolder))
            EntryWarning("squares", "BASE", "the base skin \"" + skin.FBaseSkinFolder + "\" is missing");
    }

    void CheckButtons()
    {
        for (const std::string& entry : FDescription.ReadSectionValues("images")) {
            const int button = FindKey(entry, { "ABOUT", "MINIMIZE", "CLOSE", "HISCORE", "NEWGAME" });
            if (button < 0 || !FileExists(Path(ButtonFiles[button])))
                continue;
            const Bitmap picture = Bitmap::LoadFromFile(Path(ButtonFiles[button]));
            if (picture.Width() % 2 != 0)
                Warning(ButtonFiles[button], "an odd width: the released and the pressed look are not the same size");
        }
    }

    void CheckSounds()
    {
        for (const std::string& entry : FDescription.ReadSectionValues("audio")) {
            const std::string path = SoundPath(FFolder, BaseFolder(), EntryValue(entry));
            if (path.empty() || !FileExists(path)) {
                EntryWarning("audio", EntryKey(entry), "no such sound file: the game plays nothing");
                continue;
            }
            const int length = WaveMilliseconds(FileBytes(path));
            if (length < 0)
                EntryWarning("audio", EntryKey(entry), "not a PCM wave file: the game plays nothing");
            else if (HasKey(entry, "QUITGAME") && length > QuitSoundLimitMs)
                EntryWarning("audio", EntryKey(entry),
                    "plays " + std::to_string(length) + " ms: the game waits for the quit sound before it closes");
        }
    }

    void CheckNotesAndIcon()
    {
        for (const char* note : { "nxtlevel.bmp", "gameover.bmp" })
            if (FileExists(Path(note))) {
                const Bitmap picture = Bitmap::LoadFromFile(Path(note));
                if (picture.Width() > 640 || picture.Height() > 480)
                    Warning(note,
                        "a note of " + std::to_string(picture.Width()) + " x " + std::to_string(picture.Height())
                            + " covers much of the screen; about 300 x 120 is usual");
            }
        if (FileExists(Path("sm_icon.bmp"))) {
            const Bitmap icon = Bitmap::LoadFromFile(Path("sm_icon.bmp"));
            if (icon.Width() != 32 || icon.Height() != 16)
                Warning("sm_icon.bmp", "the icon is scaled to 32 x 16");
        }
    }

    void CheckUnusedFiles()
    {
        const std::set<std::string> used = UsedFiles();
        for (const std::string& name : FindNames(FFolder))
            if (name != "." && name != ".." && FileExists(Path(name)) && !used.count(UpperCase(name)))
                Warning(name, "not used by the skin");
    }

    std::set<std::string> UsedFiles() const
    {
        std::set<std::string> used;
        for (const char* file :
            { "blokkari.ini", "bg.bmp", "squares.bmp", "numbers.bmp", "nxtlevel.bmp", "gameover.bmp", "sm_icon.bmp" })
            used.insert(UpperCase(file));
        for (const std::string& entry : FDescription.ReadSectionValues("images")) {
            const int button = FindKey(entry, { "INVISIBLE", "ABOUT", "MINIMIZE", "CLOSE", "HISCORE", "NEWGAME" });
            if (button > 0)
                used.insert(UpperCase(ButtonFiles[button - 1]));
            else if (button < 0)
                used.insert(UpperCase(EntryKey(entry) + ".bmp"));
        }
        for (const std::string& entry : FDescription.ReadSectionValues("audio"))
            used.insert(UpperCase(EntryValue(entry)));
        for (const std::string& section : FDescription.ReadSections())
            if (IsLevelSection(section))
                for (const std::string& entry : FDescription.ReadSectionValues(section))
                    if (HasKey(entry, "REPLACE")) {
                        const CommaText items(EntryValue(entry));
                        if (items.Count() > 1)
                            used.insert(UpperCase(items.Item(1) + ".bmp"));
                    }
        return used;
    }

    std::string BaseFolder() const
    {
        for (const std::string& entry : FDescription.ReadSectionValues("squares"))
            if (HasKey(entry, "BASE"))
                return EntryValue(entry);
        return {};
    }

    std::string FFolder;
    IniFile FDescription;
    std::vector<TSkinProblem> FProblems;
};

}

std::string TSkinProblem::Text(const std::string& shownFolder) const
{
    std::string text = shownFolder + "/" + File + ":";
    if (Line > 0)
        text += std::to_string(Line) + ":";
    if (!Section.empty())
        text += " [" + Section + "]" + (Key.empty() ? "" : " " + Key) + ":";
    return text + (Error ? " error: " : " warning: ") + Message;
}

std::vector<TSkinProblem> CheckSkin(const std::string& folder)
{
    return TSkinChecker(folder).Run();
}
