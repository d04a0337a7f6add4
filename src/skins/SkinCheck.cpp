#include "skins/SkinCheck.h"

#include "platform/Colour.h"
#include "rules/CommaText.h"
#include "rules/Exception.h"
#include "rules/IniFile.h"
#include "rules/SkinPaths.h"
#include "rules/SkinValues.h"
#include "rules/TextCase.h"
#include "skins/SkinFiles.h"
#include "skins/SkinReader.h"
#include "skins/SkinSections.h"
#include "skins/TSkinState.h"

#include <algorithm>
#include <set>

namespace {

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

// The description file, read only within its bound: the load refuses a larger one.
IniFile BoundedDescription(const std::optional<TSkinSource>& source)
{
    try {
        return source ? ReadDescription(*source) : IniFile::FromText("");
    } catch (const Exception&) {
        return IniFile::FromText("");
    }
}

class TSkinChecker {
public:
    TSkinChecker(const TGameFolders& folders, const std::string& folder)
        : FFolders(folders)
        , FFolder(folder)
        , FSource(TSkinSource::Open(folders, folder))
        , FDescription(BoundedDescription(FSource))
    {
    }

    std::vector<TSkinProblem> Run()
    {
        if (!FSource || !FSource->OwnFile("blokkari.ini", UINTMAX_MAX)) {
            Error("blokkari.ini", "the folder has no description file");
            return FProblems;
        }
        std::optional<TSkinLoad> load;
        try {
            load = ReadSkin(FFolders, FFolder, { true, true, 0 },
                [this](const std::string& section, const std::string& entry, const std::string& message) {
                    EntryError(section, entry, message);
                });
        } catch (const Exception& error) {
            Error("blokkari.ini", error.Message());
            return FProblems;
        }
        CheckSquaresOrder();
        CheckImageKeys();
        if (load) {
            CheckBricks(*load);
            CheckField(*load);
            CheckLevelActions(load->Skin);
            CheckBase(load->Skin);
        }
        CheckButtons();
        CheckSounds(load ? *load->Skin.FSource : *FSource);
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
            if (ImageEntryKind(entry) != PictureEntry)
                continue;
            if (++pictures == TSkinState::MaxExtraImages + 1)
                EntryWarning("images", EntryKey(entry),
                    "more than " + std::to_string(TSkinState::MaxExtraImages)
                        + " pictures: this one and the ones after it are not shown");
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
        const Bitmap bricks = Bitmap::FromBytes(load.Skin.FSource->Read("squares.bmp", MaxPictureBytes));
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
        if (!skin.FBaseSkinFolder.empty() && !TSkinSource::Open(FFolders, skin.FBaseSkinFolder))
            EntryWarning("squares", "BASE", "the base skin \"" + skin.FBaseSkinFolder + "\" is missing");
    }

    // A picture as the game would take it; none when it is missing, too large
    // or broken, which the load has reported where the game minds.
    std::optional<Bitmap> Picture(const std::string& name, int maxSide = Bitmap::MaxSide) const
    {
        const std::optional<TFile> file = FSource->OwnFile(name, MaxPictureBytes);
        const std::optional<std::vector<char>> bytes = file ? file->ReadAll() : std::nullopt;
        if (!bytes)
            return std::nullopt;
        try {
            return Bitmap::FromBytes(*bytes, maxSide);
        } catch (const Exception&) {
            return std::nullopt;
        }
    }

    void CheckButtons()
    {
        for (const std::string& entry : FDescription.ReadSectionValues("images")) {
            const int button = ImageEntryKind(entry);
            const std::optional<Bitmap> picture = button < 0 ? std::nullopt : Picture(ButtonFiles[button]);
            if (picture && picture->Width() % 2 != 0)
                Warning(ButtonFiles[button], "an odd width: the released and the pressed look are not the same size");
        }
    }

    void CheckSounds(const TSkinSource& source)
    {
        for (const std::string& entry : FDescription.ReadSectionValues("audio")) {
            const std::optional<std::vector<char>> bytes = source.ReadIfPresent(EntryValue(entry), MaxSoundBytes);
            if (!bytes) {
                EntryWarning("audio", EntryKey(entry), "no such sound file: the game plays nothing");
                continue;
            }
            const std::optional<int> length = WaveMilliseconds(*bytes);
            if (!length)
                EntryWarning("audio", EntryKey(entry), "not a wave file the game decodes: it plays nothing");
            else if (HasKey(entry, "QUITGAME") && *length > QuitSoundLimitMs)
                EntryWarning("audio", EntryKey(entry),
                    "plays " + std::to_string(*length) + " ms: the game waits for the quit sound before it closes");
        }
    }

    void CheckNotesAndIcon()
    {
        for (const char* note : { "nxtlevel.bmp", "gameover.bmp" })
            if (const std::optional<Bitmap> picture = Picture(note);
                picture && (picture->Width() > 640 || picture->Height() > 480))
                Warning(note,
                    "a note of " + std::to_string(picture->Width()) + " x " + std::to_string(picture->Height())
                        + " covers much of the screen; about 300 x 120 is usual");
        if (!FSource->OwnFile("sm_icon.bmp", UINTMAX_MAX))
            return;
        if (const std::optional<Bitmap> icon = Picture("sm_icon.bmp", MaxIconSide); !icon)
            Warning("sm_icon.bmp", "not a bitmap the game takes: the About box shows the empty icon");
        else if (icon->Width() != 32 || icon->Height() != 16)
            Warning("sm_icon.bmp", "the icon is scaled to 32 x 16");
    }

    void CheckUnusedFiles()
    {
        const std::set<std::string> used = UsedFiles();
        for (const std::string& name : FSource->OwnFileNames())
            if (!used.count(UpperCase(name)))
                Warning(name, "not used by the skin");
    }

    std::set<std::string> UsedFiles() const
    {
        std::set<std::string> used;
        for (const char* file :
            { "blokkari.ini", "bg.bmp", "squares.bmp", "numbers.bmp", "nxtlevel.bmp", "gameover.bmp", "sm_icon.bmp" })
            used.insert(UpperCase(file));
        for (const std::string& entry : FDescription.ReadSectionValues("images")) {
            const int kind = ImageEntryKind(entry);
            if (kind >= 0)
                used.insert(UpperCase(ButtonFiles[kind]));
            else if (kind == PictureEntry)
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

    TGameFolders FFolders;
    std::string FFolder;
    std::optional<TSkinSource> FSource;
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

std::vector<TSkinProblem> CheckSkin(const TGameFolders& folders, const std::string& folder)
{
    return TSkinChecker(folders, folder).Run();
}
