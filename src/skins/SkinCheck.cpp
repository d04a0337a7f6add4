/*
 * Loads a skin through the reader and turns what that raises, together with a series of further
 * checks, into one list of problems. The constructor opens the folder, reads the description and
 * maps its level entries; Run then stops early when there is no description file or the load
 * throws, and otherwise goes through the checks in a fixed order, which is the order of the list.
 * Some checks compare the raw description entries with the loaded skin, others need only the
 * description and the files. They all report through Add, which looks up the line of an entry from
 * its section and key.
 */
#include "skins/SkinCheck.h"

#include "platform/Colour.h"
#include "platform/WideRect.h"
#include "rules/CommaText.h"
#include "rules/Exception.h"
#include "rules/IniFile.h"
#include "rules/SkinPaths.h"
#include "rules/SkinValues.h"
#include "rules/TBoard.h"
#include "rules/TextCase.h"
#include "rules/TextParts.h"
#include "skins/SkinFiles.h"
#include "skins/SkinReader.h"
#include "skins/SkinSections.h"
#include "skins/TSkinState.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <utility>

namespace {

const char* const KnownImageKeys[] = { "INVISIBLE", "ABOUT", "MINIMIZE", "CLOSE", "HISCORE", "NEWGAME", "GRID" };
// The limit itself still passes: 1000 ms draws no warning, 1001 ms does.
constexpr int QuitSoundLimitMs = 1000;

// The number of single-letter edits between two texts.
std::size_t EditDistance(const std::string& a, const std::string& b)
{
    // Only one row of the edit table is kept. Before the pass for letter i of a, row[j] holds the
    // distance between the first i - 1 letters of a and the first j of b. The starting row 0, 1, 2
    // and so on is the cost of building b's beginning from nothing.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // The old value has to be saved before it is overwritten, because it is the diagonal
            // of the next column. The three candidates drop a letter of a, add a letter of b, or
            // replace one, which is free when the letters match. Two swapped letters cost 2, so
            // "GIRD" is 2 away from "GRID".
            const std::size_t above = row[j];
            row[j] = std::min({ row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1) });
            diagonal = above;
        }
    }
    return row[b.size()];
}

// What is wrong with a place whose edges lie beyond the integers, naming
// them ("right edge 2147483690"); empty when none does.
std::string PastTheIntegers(const std::string& what, const TWideRect& place)
{
    // The limits are held in 64 bits like the edges, so an edge one past the largest, 2147483648,
    // still compares and prints as itself instead of wrapping to a negative number. Both limits
    // count as inside the range.
    constexpr std::int64_t least = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t most = std::numeric_limits<std::int32_t>::max();
    std::string edges;
    const auto add = [&](const char* edge, std::int64_t at) {
        if (at < least || at > most)
            edges += (edges.empty() ? "" : ", ") + std::string(edge) + " " + std::to_string(at);
    };
    add("left edge", place.Left);
    add("top edge", place.Top);
    add("right edge", place.Right);
    add("bottom edge", place.Bottom);
    if (edges.empty())
        return edges;
    return "puts " + what + " past the coordinates' range (" + std::to_string(least) + " to " + std::to_string(most)
        + "): " + edges;
}

// The first picture of exactly that name, ".bmp" and letter case included, or null. The list may
// hold empty slots, which are passed over. The pointer is borrowed: it lasts only as long as the
// skin keeps that picture.
const TSkinButton* PictureNamed(const TSkinState& skin, const std::string& name)
{
    for (const auto& picture : skin.FExtraImages)
        if (picture && picture->Name == name)
            return picture.get();
    return nullptr;
}

// The section and key of the entry that recorded each level action, by its
// level and argument: the first entry that matches.
using TActionEntries = std::map<std::pair<std::int32_t, std::string>, std::pair<std::string, std::string>>;

TActionEntries ActionEntries(const IniFile& description)
{
    // The key must be built from the same level and argument text that the load records in an
    // action, or LevelActionProblem cannot find the entry again. try_emplace leaves a key that is
    // already there alone, which is what makes the first entry win.
    TActionEntries entries;
    for (const std::string& section : description.ReadSections())
        if (IsLevelSection(section))
            for (const std::string& entry : description.ReadSectionValues(section))
                entries.try_emplace({ SectionLevel(section), EntryValue(entry) }, section, EntryKey(entry));
    return entries;
}

// The description file, read only within its bound: the load refuses a larger one.
IniFile BoundedDescription(const std::optional<TSkinSource>& source)
{
    // No folder or a failed read gives an empty description, so that the constructor goes through
    // and Run can report the failure as a problem of the skin.
    try {
        return source ? ReadDescription(*source) : IniFile::FromText("");
    } catch (const Exception&) {
        return IniFile::FromText("");
    }
}

// One check of one skin folder. Run is meant for a single call: it adds to FProblems without
// clearing it, so a second call would list the problems twice.
class TSkinChecker {
public:
    TSkinChecker(const TGameFolders& folders, const std::string& folder)
        : FFolders(folders)
        , FFolder(folder)
        , FSource(TSkinSource::Open(folders, folder))
        , FDescription(BoundedDescription(FSource))
        , FActionEntries(ActionEntries(FDescription))
    {
    }

    std::vector<TSkinProblem> Run()
    {
        // UINTMAX_MAX lifts the size bound, so a description that is too large counts as present
        // here and is reported by the load, not as missing.
        if (!FSource || !FSource->OwnFile("blokkari.ini", UINTMAX_MAX)) {
            Error("blokkari.ini", "the folder has no description file");
            return FProblems;
        }
        std::optional<TSkinLoad> load;
        try {
            // Entry errors arrive through the callback while the load runs. They are kept even
            // when it throws afterwards, since the early return hands back all that has been
            // gathered so far.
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
        // These checks need the loaded pictures, actions and offset. Without a loaded skin they
        // are skipped, and the ones below work from the description and the files alone.
        if (load) {
            CheckBricks(*load);
            CheckField(*load);
            CheckLevelActions(load->Skin);
            CheckBase(load->Skin);
            CheckPlaces(*load);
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
        // A problem without a key has no line to look up; it gets 0, which Text leaves out.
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
        // An empty entry marks a problem of a whole file: the background picture for the images
        // section, the description for any other. Section and key are then left empty too, so that
        // no line is looked up.
        if (entry.empty())
            Add(true, section == "images" ? "bg.bmp" : "blokkari.ini", "", "", message);
        else
            Add(true, "blokkari.ini", section, EntryKey(entry), message);
    }

    void CheckSquaresOrder()
    {
        // The search starts at the first SQUARES entry and looks only at what follows it. In the
        // order BASE, SQUARES, INVISIBLE only INVISIBLE draws the warning; without a SQUARES entry
        // the loop does not run at all.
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
            // Tested for equality, so that the warning comes once, at the first picture over the
            // limit, and not again for each one after it.
            if (++pictures == TSkinState::MaxExtraImages + 1)
                EntryWarning("images", EntryKey(entry),
                    "more than " + std::to_string(TSkinState::MaxExtraImages)
                        + " pictures: this one and the ones after it are not shown");
            // The known keys are in capitals, so the key is raised to match before the letters are
            // compared. At most 2 edits count as a slip: "CLOS" is 1 away from CLOSE and "ABUOT"
            // is 2 away from ABOUT. A key spelled GRID gets no hint, and a key close to several
            // known ones gets one for each.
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
        // Its size from the header: the load has decoded it already.
        const std::optional<QSize> bricks = Bitmap::ClaimedSize(load.Skin.FSource->Read("squares.bmp", MaxPictureBytes));
        // The strip holds one piece more than there are colours. With 4 colours there are 5
        // pieces, so a width of 100 divides evenly while 102 leaves 2 columns over. The test for
        // more than 0 pieces below keeps the remainder from dividing by zero.
        const int pieces = load.Skin.FColourCount + 1;
        if (bricks && pieces > 0 && bricks->width() % pieces != 0)
            Warning("squares.bmp",
                "its width " + std::to_string(bricks->width()) + " is not a multiple of SQUARES + 1 ("
                    + std::to_string(pieces) + ")");
    }

    void CheckField(const TSkinLoad& load)
    {
        const TSkinState& skin = load.Skin;
        if (!skin.FGridBitmap || !skin.FBrickImages || !skin.FGridImage)
            return;
        // The offset counts twice because the picture has the same margin on both sides: with
        // bricks 20 wide and an offset of 5, the width is 20 times the columns plus 10. The casts
        // make the products 64-bit, so a large offset cannot overflow them.
        const std::int64_t width
            = std::int64_t{ TBoard::FieldColumns } * skin.FBrickImages->Width() + 2 * std::int64_t{ load.Offset.X };
        const std::int64_t height
            = std::int64_t{ TBoard::FieldRows } * skin.FBrickImages->Height() + 2 * std::int64_t{ load.Offset.Y };
        const std::string file = skin.FGridImage->Name;
        if (skin.FGridBitmap->Width() != width || skin.FGridBitmap->Height() != height)
            Warning(file,
                "the field picture is " + std::to_string(skin.FGridBitmap->Width()) + " x "
                    + std::to_string(skin.FGridBitmap->Height()) + ", the field with its OFFSET "
                    + std::to_string(width) + " x " + std::to_string(height));
        const QImage& picture = skin.FGridBitmap->Image();
        // QColor's rgb() sets full alpha and pixel() returns alpha as well, so only an opaque
        // pixel of this colour matches.
        const QRgb seeThrough = ToQColor(skin.FGridImage->Transparent).rgb();
        // The return inside leaves both loops at the first match, so the picture gets one warning
        // however many such pixels it has.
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
            // An argument may have no items, so the count is tested before the first one is read;
            // the warning then shows an empty name.
            const CommaText items(action.Argument);
            const std::string name = items.Count() > 0 ? items.Item(0) : "";
            if (PictureNamed(skin, name + ".bmp") == nullptr)
                LevelActionWarning(action, "names the picture \"" + name + "\", which the skin does not have");
        }
    }

    void LevelActionWarning(const TLevelAction& action, const std::string& message)
    {
        LevelActionProblem(false, action, message);
    }

    // At the entry of the level's section that recorded the action.
    void LevelActionProblem(bool error, const TLevelAction& action, const std::string& message)
    {
        // An action is known by its level and argument alone. When no entry has that pair, nothing
        // is added to the list.
        const auto entry = FActionEntries.find({ action.AtLevel, action.Argument });
        if (entry != FActionEntries.end())
            Add(error, "blokkari.ini", entry->second.first, entry->second.second, message);
    }

    // Every place the skin gives that passes the integers is an error: the
    // game draws only what lies in its window, so the author meant another place.
    void CheckPlaces(const TSkinLoad& load)
    {
        CheckImagePlaces(load.Skin);
        CheckFieldPlace(load);
        CheckEntryFieldPlaces();
        CheckLevelActionPlaces(load.Skin);
    }

    void PlaceError(const std::string& section, const std::string& key, const std::string& what,
        const TWideRect& place)
    {
        // An empty text means that all four edges fit, and then nothing is reported.
        if (const std::string problem = PastTheIntegers(what, place); !problem.empty())
            Add(true, "blokkari.ini", section, key, problem);
    }

    void CheckImagePlaces(const TSkinState& skin)
    {
        for (const std::string& entry : FDescription.ReadSectionValues("images")) {
            // A kind of 0 or more is a button's number, PictureEntry is a decorative picture found
            // by its file name, and other kinds have no place to check. Without Images no picture
            // was loaded to give the rectangle its size, so such an entry is passed over.
            const int kind = ImageEntryKind(entry);
            const TSkinButton* placed = kind >= 0 ? &Button(skin, kind)
                : kind == PictureEntry          ? PictureNamed(skin, EntryKey(entry) + ".bmp")
                                                : nullptr;
            if (placed && placed->Images)
                PlaceError("images", EntryKey(entry), kind >= 0 ? "the button" : "the picture",
                    TWideRect::Of(placed->Rect));
        }
    }

    // The field lies at the field picture's place plus the offset, reported at
    // the offset's entry, else at the field picture's.
    void CheckFieldPlace(const TSkinLoad& load)
    {
        const ImageList* bricks = load.Skin.FBrickImages.get();
        if (!bricks)
            return;
        // Added up in 64 bits: a field picture at 2147483000 with an offset of 1000 puts the field
        // at 2147484000, which a 32-bit sum could not hold.
        const TWideRect field = TWideRect::Placed(std::int64_t{ load.GridPosition.X } + load.Offset.X,
            std::int64_t{ load.GridPosition.Y } + load.Offset.Y, std::int64_t{ TBoard::FieldColumns } * bricks->Width(),
            std::int64_t{ TBoard::FieldRows } * bricks->Height());
        std::string section = "images";
        std::string key = load.Skin.FGridImage ? TextBefore(load.Skin.FGridImage->Name, ".bmp") : "";
        // The loop does not stop at a match, so with several OFFSET entries the last one is named.
        for (const std::string& entry : FDescription.ReadSectionValues("squares"))
            if (HasKey(entry, "OFFSET")) {
                section = "squares";
                key = EntryKey(entry);
            }
        // With neither an OFFSET entry nor a field picture there is no entry to point at, and the
        // place is not reported.
        if (!key.empty())
            PlaceError(section, key, "the field", field);
    }

    void CheckEntryFieldPlaces()
    {
        for (const std::string& entry : FDescription.ReadSectionValues("entryfields")) {
            // The numbers 6 and 7 follow the order of EntryFieldKeys, so they have to change with
            // that table. The values of these two entries are read as left, top, width and height.
            const int key = FindKey(entry, EntryFieldKeys);
            if (key != 6 && key != 7)
                continue;
            try {
                const CommaText items(EntryValue(entry));
                PlaceError("entryfields", EntryKey(entry), key == 6 ? "the score field" : "the level field",
                    TWideRect::Placed(items.Integer(0), items.Integer(1), items.Integer(2), items.Integer(3)));
            } catch (const Exception&) {
                // The load has reported the value.
            }
        }
    }

    // The level actions' places, whatever order the levels come in: each move
    // with the widest and highest picture the name shows at any level, each
    // replacing picture at the farthest place the picture moves to.
    void CheckLevelActionPlaces(const TSkinState& skin)
    {
        // The work takes three passes, because an action can only be judged once the reach of its
        // picture is complete: a later entry may belong to an earlier level. Actions for levels
        // below 1 are left out.
        std::vector<TActionPlace> places;
        for (const TLevelAction& action : skin.FLevelActions)
            if (action.AtLevel >= 1 && action.Kind != lkNone)
                if (const std::optional<TActionPlace> place = ActionPlace(skin, action))
                    places.push_back(*place);
        std::map<const TSkinButton*, TReach> reach;
        for (const TActionPlace& place : places) {
            const TRect& shown = place.Picture->Rect;
            // The first action on a picture seeds its reach with the place and size it was loaded
            // with; later ones find the same element and only enlarge it. Take a picture at 10, 20
            // of 30 x 40, a move to 200, 5 and a replacement of 50 x 10. The reach becomes 200, 20
            // with 50 x 40.
            TReach& far = reach.try_emplace(place.Picture, TReach { shown.Left, shown.Top, shown.Width(),
                                                               shown.Height() }).first->second;
            if (place.Action->Kind == lkMove) {
                far.Left = std::max(far.Left, place.X);
                far.Top = std::max(far.Top, place.Y);
            } else {
                far.Width = std::max(far.Width, place.X);
                far.Height = std::max(far.Height, place.Y);
            }
        }
        for (const TActionPlace& place : places) {
            const TReach& far = reach.at(place.Picture);
            // Each action keeps its own half and takes the other from the reach. In the example
            // above the move is judged at 200, 5 with 50 x 40, and the replacement at 200, 20 with
            // 50 x 10.
            const TWideRect at = place.Action->Kind == lkMove
                ? TWideRect::Placed(place.X, place.Y, far.Width, far.Height)
                : TWideRect::Placed(far.Left, far.Top, place.X, place.Y);
            if (const std::string problem = PastTheIntegers("the picture", at); !problem.empty())
                LevelActionProblem(true, *place.Action, problem);
        }
    }

    // What a level action gives its picture: a move its corner, a replace its size.
    struct TActionPlace {
        // Both pointers are borrowed from the skin, which has to stay unchanged while the places
        // are in use.
        const TLevelAction* Action;
        const TSkinButton* Picture;
        std::int64_t X;
        std::int64_t Y;
    };
    // A picture's farthest corner and largest size over the level actions.
    struct TReach {
        std::int64_t Left;
        std::int64_t Top;
        std::int64_t Width;
        std::int64_t Height;
    };

    // None for an action on no picture, and for one that the game would
    // refuse when its level begins, which is reported here.
    std::optional<TActionPlace> ActionPlace(const TSkinState& skin, const TLevelAction& action)
    {
        // The block covers the numbers in the argument as well as the picture file, so a bad
        // action becomes a problem at its own entry and the check goes on with the next.
        try {
            const CommaText items(action.Argument);
            const TSkinButton* picture = items.Count() > 0 ? PictureNamed(skin, items.Item(0) + ".bmp") : nullptr;
            // Decided before the rest of the argument is read: CheckLevelActions has already
            // warned of the missing picture, and a second message for the same entry is avoided.
            if (!picture)
                return std::nullopt;
            if (action.Kind == lkMove)
                return TActionPlace { &action, picture, items.Integer(1), items.Integer(2) };
            // The caller leaves out lkNone, so what is not a move is treated as a replace here.
            const QSize size = ReplacingSize(*skin.FSource, items.Item(1) + ".bmp");
            return TActionPlace { &action, picture, size.width(), size.height() };
        } catch (const Exception& error) {
            LevelActionProblem(true, action, error.Message());
            return std::nullopt;
        }
    }

    // A replacing picture's size from its header, read once for all the
    // actions that name it; raises what the game would.
    QSize ReplacingSize(const TSkinSource& source, const std::string& name)
    {
        // Failures are remembered as well as sizes. The file is read once, yet each action that
        // names it gets the error raised anew, and so its own report.
        auto found = FReplacingSizes.find(name);
        if (found == FReplacingSizes.end()) {
            std::string error;
            std::optional<QSize> size;
            try {
                size = Bitmap::ClaimedSize(source.Read(name, MaxPictureBytes));
                if (!size)
                    error = "Bitmap image is not valid";
            } catch (const Exception& raised) {
                error = raised.Message();
            }
            // Exactly one half of the pair carries meaning: a non-empty text marks a failure,
            // whose size is only a filler, and an empty text marks a size that can be used.
            found = FReplacingSizes.try_emplace(name, size.value_or(QSize()), error).first;
        }
        if (!found->second.second.empty())
            throw Exception(found->second.second);
        return found->second.first;
    }

    void CheckBase(const TSkinState& skin)
    {
        // An empty name means that the skin has no base. For a named one only the opening of its
        // folder is tried; its files are not looked at here.
        if (!skin.FBaseSkinFolder.empty() && !TSkinSource::Open(FFolders, skin.FBaseSkinFolder))
            EntryWarning("squares", "BASE", "the base skin \"" + skin.FBaseSkinFolder + "\" is missing");
    }

    // A picture as the game would take it; none when it is missing, too large
    // or broken, which the load has reported where the game minds.
    std::optional<Bitmap> Picture(const std::string& name, int maxSide = Bitmap::MaxSide) const
    {
        // Goes through OwnFile, so a picture that only the base skin has is not judged as this
        // skin's. The maxSide bound lets the icon be held to MaxIconSide, the same limit that the
        // skin list applies.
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
            // The kind is tested first because a negative one must not index ButtonFiles.
            // LoadSkinButton cuts the width in two, which an odd width does not allow without a
            // column left over.
            const std::optional<Bitmap> picture = button < 0 ? std::nullopt : Picture(ButtonFiles[button]);
            if (picture && picture->Width() % 2 != 0)
                Warning(ButtonFiles[button], "an odd width: the released and the pressed look are not the same size");
        }
    }

    void CheckSounds(const TSkinSource& source)
    {
        for (const std::string& entry : FDescription.ReadSectionValues("audio")) {
            // The tests build on each other, and an entry gets at most one warning: an unknown
            // key, then a file that cannot be read, then one that does not decode, and last a quit
            // sound that is too long.
            if (std::none_of(SoundKeys.begin(), SoundKeys.end(),
                    [&](const char* sound) { return HasKey(entry, sound); })) {
                EntryWarning("audio", EntryKey(entry), NoGameSound());
                continue;
            }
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

    static std::string NoGameSound()
    {
        std::string sounds;
        for (const char* sound : SoundKeys)
            sounds += (sounds.empty() ? "" : ", ") + std::string(sound);
        return "names no sound of the game (" + sounds + "): it plays nothing";
    }

    void CheckNotesAndIcon()
    {
        // Passing one of the two sides is enough for the warning, while exactly 640 x 480 still
        // goes without. A note that is missing or broken gives no picture and is passed over.
        for (const char* note : { "nxtlevel.bmp", "gameover.bmp" })
            if (const std::optional<Bitmap> picture = Picture(note);
                picture && (picture->Width() > 640 || picture->Height() > 480))
                Warning(note,
                    "a note of " + std::to_string(picture->Width()) + " x " + std::to_string(picture->Height())
                        + " covers much of the screen; about 300 x 120 is usual");
        // An absent icon is no problem. The size bound is lifted for this test so that an icon
        // file that is too large is not mistaken for an absent one and still gets the warning
        // below.
        if (!FSource->OwnFile("sm_icon.bmp", UINTMAX_MAX))
            return;
        if (const std::optional<Bitmap> icon = Picture("sm_icon.bmp", MaxIconSide); !icon)
            Warning("sm_icon.bmp", "not a bitmap the game takes: the About box shows the empty icon");
        else if (icon->Width() != 32 || icon->Height() != 16)
            Warning("sm_icon.bmp", "the icon is scaled to 32 x 16");
    }

    void CheckUnusedFiles()
    {
        // Names are raised to capitals on both sides, so "Squares.BMP" in the folder matches
        // "squares.bmp" in the set.
        const std::set<std::string> used = UsedFiles();
        for (const std::string& name : FSource->OwnFileNames())
            if (!used.count(UpperCase(name)))
                Warning(name, "not used by the skin");
    }

    std::set<std::string> UsedFiles() const
    {
        std::set<std::string> used;
        // These names count as used whether or not the description mentions them, since no entry
        // has to name them.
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
                        // Only the second item is a new file to add; the first names a picture
                        // that the images section has already brought in. An argument without a
                        // second item adds nothing.
                        const CommaText items(EntryValue(entry));
                        if (items.Count() > 1)
                            used.insert(UpperCase(items.Item(1) + ".bmp"));
                    }
        return used;
    }

    TGameFolders FFolders;
    std::string FFolder;
    // Members are initialised in the order of declaration, and that order matters here: the
    // description is read from FSource, and the action entries are taken from FDescription.
    std::optional<TSkinSource> FSource;
    IniFile FDescription;
    TActionEntries FActionEntries;
    // Each replacing picture's size, or the error the game raises for it.
    std::map<std::string, std::pair<QSize, std::string>> FReplacingSizes;
    std::vector<TSkinProblem> FProblems;
};

}

std::string TSkinProblem::Text(const std::string& shownFolder) const
{
    // Each part brings its own colon, so a part that is left out leaves no gap behind.
    std::string text = shownFolder + "/" + File + ":";
    if (Line > 0)
        text += std::to_string(Line) + ":";
    if (!Section.empty())
        text += " [" + Section + "]" + (Key.empty() ? "" : " " + Key) + ":";
    return text + (Error ? " error: " : " warning: ") + Message;
}

std::vector<TSkinProblem> CheckSkin(const TGameFolders& folders, const std::string& folder)
{
    // The checker is a temporary; Run returns a copy of its list, which outlives it.
    return TSkinChecker(folders, folder).Run();
}
