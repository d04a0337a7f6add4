/*
 * Turns the entries of each description section into pictures, colours, fonts, positions and
 * sounds in a TSkinLoad. Each entry is matched to a key by FindKey, and the key's index selects
 * the action, so the key lists and the switches or tables beside them must keep the same order.
 * Entries take effect in file order through values shared in the load: the transparent colour, the
 * offset and the base skin apply to what is read after them. ReadSquares therefore has to run
 * before ReadImages.
 */
#include "skins/SkinSections.h"

#include "platform/AnsiText.h"
#include "platform/WideRect.h"
#include "rules/CommaText.h"
#include "rules/Exception.h"
#include "rules/StrToInt.h"
#include "skins/SkinFiles.h"

#include <QFontDatabase>
#include <utility>

namespace {

// A cell holds colours 1 to 254; 255 marks a cell to be drawn again.
constexpr std::int32_t MostColours = 254;

// Cuts squares.bmp into one picture more than there are colours: with SQUARES=5, a bitmap 120
// pixels wide gives 6 pictures of 20. The transparent colour and the base skin are those known at
// this moment, so INVISIBLE and BASE count for the bricks only when they stand before SQUARES.
void LoadBricks(TSkinLoad& load, std::int32_t colourCount)
{
    if (colourCount > MostColours)
        throw Exception("SQUARES=" + std::to_string(colourCount) + " is more colours than a field holds (at most "
                        + std::to_string(MostColours) + ")");
    const Bitmap bitmap = load.Source().Picture("squares.bmp");
    // A count of -1 would divide by zero: it gives no brick pictures at all.
    const std::int64_t pieces = std::int64_t{colourCount} + 1;
    const int width = pieces > 0 ? static_cast<int>(bitmap.Width() / pieces) : 0;
    load.Skin.FBrickImages = std::make_unique<ImageList>(width, bitmap.Height());
    load.Skin.FBrickImages->AddMasked(bitmap, load.Transparent);
    load.Skin.FColourCount = colourCount;
    // Set last, so that a picture that fails to load does not pass for loaded bricks.
    load.HasBricks = true;
}

// Reuses the table of the read-only version; casting const away is sound because the caller's skin
// is not const.
TSkinButton& Button(TSkinState& skin, int index)
{
    return const_cast<TSkinButton&>(::Button(std::as_const(skin), index));
}

// Makes this picture the one the board lies on. The board's corner already holds the skin's
// offset, and the picture's place is added to it: with OFFSET=4,6 and the picture at 100,50 the
// board starts at 104,56.
void AddFieldPicture(TSkinLoad& load, TSkinButton& picture)
{
    load.Skin.FGridImage = &picture;
    load.Skin.FGridBitmap = std::make_unique<Bitmap>(picture.Images->Picture(0));
    load.GridPosition = {picture.Rect.Left, picture.Rect.Top};
    load.Skin.FBoardLeft = AddCoordinates(load.Skin.FBoardLeft, picture.Rect.Left);
    load.Skin.FBoardTop = AddCoordinates(load.Skin.FBoardTop, picture.Rect.Top);
}

void AddExtraImage(TSkinLoad& load, const std::string& entry)
{
    TSkinState& skin = load.Skin;
    // The window has 30 picture slots; a skin's pictures past them are not
    // shown. A picture that fails keeps its slot, so that a checker that
    // reads on hears only of the pictures the game would show.
    if (skin.FExtraImageCount >= TSkinState::MaxExtraImages)
        return;
    // The slot is counted before anything below can raise; a failing picture thus leaves its slot
    // null.
    const auto slot = static_cast<std::size_t>(skin.FExtraImageCount++);
    const TPosition at = ReadPosition(entry);
    auto picture = std::make_unique<TSkinButton>();
    LoadSkinImage(*picture, load.Source(), EntryKey(entry) + ".bmp", at.X, at.Y, load.Transparent);
    // The picture's address is kept in FGridImage. It stays valid when the pointer moves into its
    // slot, because the object itself does not move.
    if (HasKey(entry, "GRID"))
        AddFieldPicture(load, *picture);
    skin.FExtraImages[slot] = std::move(picture);
}

void AddButton(TSkinLoad& load, int index, const std::string& entry)
{
    const TPosition at = ReadPosition(entry);
    LoadSkinButton(Button(load.Skin, index), load.Source(), ButtonFiles[index], at.X, at.Y, load.Transparent);
}

QRect FieldBounds(const std::string& value)
{
    const CommaText items(value);
    // Read in order, so that a short list names its first missing item.
    const std::int32_t x = items.Integer(0);
    const std::int32_t y = items.Integer(1);
    const std::int32_t width = items.Integer(2);
    const std::int32_t height = items.Integer(3);
    return WidgetRect(x, y, width, height);
}

void LoadDigits(TSkinLoad& load, const std::string& value)
{
    const Bitmap bitmap = load.Source().Picture("numbers.bmp");
    // The bitmap holds ten digits of equal width: 200 pixels give 20 for each. The entry's value
    // is the transparent colour of the digits.
    load.Skin.FDigitImages = std::make_unique<ImageList>(bitmap.Width() / 10, bitmap.Height());
    load.Skin.FDigitImages->AddMasked(bitmap, ReadColour(value));
}

enum TFontProperty { fpFace, fpSize, fpColour };

void SetFontProperty(TFieldLook& look, TFontProperty property, const std::string& value)
{
    if (property == fpFace)
        look.Faces = value;
    else if (property == fpSize)
        look.Size = StrToInt(value);
    else
        look.Colour = ReadColour(value);
}

// Overwrites what an earlier entry set for one field alone, so a LEVELFONT counts only when it
// follows FONT.
void SetBothFontProperty(TSkinLoad& load, TFontProperty property, const std::string& value)
{
    SetFontProperty(load.LevelLook, property, value);
    SetFontProperty(load.ScoreLook, property, value);
}

// One entry of [squares]; false when its colour count is refused.
bool ReadSquaresEntry(TSkinLoad& load, const std::string& entry, const std::function<bool(int)>& refusesColourCount)
{
    const std::string value = EntryValue(entry);
    switch (FindKey(entry, {"INVISIBLE", "SQUARES", "OFFSET", "BASE"})) {
    case 0:
        load.Transparent = ReadColour(value);
        break;
    case 1: {
        const std::int32_t colourCount = StrToInt(value);
        // Asked before the bricks are loaded, so a refused skin does not get as far as reading
        // squares.bmp.
        if (refusesColourCount(colourCount))
            return false;
        LoadBricks(load, colourCount);
        break;
    }
    case 2: {
        const CommaText items(value);
        // Only noted here; ReadImages makes it the board's starting corner.
        load.Offset = {items.Integer(0), items.Integer(1)};
        break;
    }
    case 3:
        load.Source().SetBase(value);
        // Taken from the source and not from the value, since SetBase turns a name it does not
        // accept into an empty one.
        load.Skin.FBaseSkinFolder = load.Source().BaseFolder();
        break;
    }
    return true;
}

void ReadImagesEntry(TSkinLoad& load, const std::string& entry)
{
    const int kind = ImageEntryKind(entry);
    // The colour applies to the pictures listed after this entry; those before it keep the colour
    // they were loaded with.
    if (kind == TransparentEntry)
        load.Transparent = ReadColour(EntryValue(entry));
    else if (kind == PictureEntry)
        AddExtraImage(load, entry);
    else
        AddButton(load, kind, entry);
}

void ReadEntryField(TSkinLoad& load, const std::string& entry)
{
    const std::string value = EntryValue(entry);
    switch (FindKey(entry, EntryFieldKeys)) {
    case 0: SetFontProperty(load.LevelLook, fpFace, value); break;
    case 1: SetFontProperty(load.LevelLook, fpSize, value); break;
    case 2: SetFontProperty(load.LevelLook, fpColour, value); break;
    case 3: SetFontProperty(load.ScoreLook, fpFace, value); break;
    case 4: SetFontProperty(load.ScoreLook, fpSize, value); break;
    case 5: SetFontProperty(load.ScoreLook, fpColour, value); break;
    case 6: load.ScoreLook.Bounds = FieldBounds(value); break;
    case 7: load.LevelLook.Bounds = FieldBounds(value); break;
    case 8: SetBothFontProperty(load, fpFace, value); break;
    case 9: SetBothFontProperty(load, fpSize, value); break;
    case 10: SetBothFontProperty(load, fpColour, value); break;
    case 11: LoadDigits(load, value); break;
    // An entry with an unknown key is ignored.
    default: break;
    }
}

}

int ImageEntryKind(const std::string& entry)
{
    const int key = FindKey(entry, {"INVISIBLE", "ABOUT", "MINIMIZE", "CLOSE", "HISCORE", "NEWGAME"});
    // The button keys follow INVISIBLE, so their index is one too high: ABOUT is found at 1 and
    // gives 0, the index of about.bmp. An unknown key is taken as the name of a decorative
    // picture.
    return key == 0 ? TransparentEntry : key < 0 ? PictureEntry : key - 1;
}

QString InstalledFace(const std::string& faces)
{
    if (QFontDatabase::hasFamily(FromAnsi(faces)))
        return FromAnsi(faces);
    const CommaText list(faces);
    for (int index = 0; index < list.Count(); ++index)
        if (QFontDatabase::hasFamily(FromAnsi(list.Item(index))))
            return FromAnsi(list.Item(index));
    // Qt picks a substitute for a family that is not installed.
    return QStringLiteral("NonExistingFont");
}

// Only the library's Exception is handed to the checker; an exception of another type passes
// through even when there is one.
void Attempt(TSkinLoad& load, const std::string& section, const std::string& entry, const std::function<void()>& step)
{
    if (!load.EntryFailed)
        return step();
    try {
        step();
    } catch (const Exception& error) {
        load.EntryFailed(section, entry, error.Message());
    }
}

bool ReadSquares(TSkinLoad& load, const TEntries& entries, const std::function<bool(int)>& refusesColourCount)
{
    // An entry that fails leaves this true, because the assignment is never reached; only a
    // refused count stops the loop.
    bool taken = true;
    for (const std::string& entry : entries) {
        Attempt(load, "squares", entry, [&] { taken = ReadSquaresEntry(load, entry, refusesColourCount); });
        if (!taken)
            return false;
    }
    return true;
}

void ReadImages(TSkinLoad& load, const TEntries& entries)
{
    // The background is a step of its own, so a checker that hears of its failure still gets the
    // entries read. FBackground is then null.
    Attempt(load, "images", "",
            [&] { load.Skin.FBackground = std::make_unique<Bitmap>(load.Source().Picture("bg.bmp")); });
    // This has to precede the entries, as a GRID picture adds its own place to this corner.
    load.Skin.FBoardLeft = load.Offset.X;
    load.Skin.FBoardTop = load.Offset.Y;
    for (const std::string& entry : entries)
        Attempt(load, "images", entry, [&] { ReadImagesEntry(load, entry); });
}

void ReadEntryFields(TSkinLoad& load, const TEntries& entries)
{
    for (const std::string& entry : entries)
        Attempt(load, "entryfields", entry, [&] { ReadEntryField(load, entry); });
}

void ReadAudio(TSkinLoad& load, const TEntries& entries)
{
    TSkinState& skin = load.Skin;
    // The order has to match SoundKeys, whose index selects the sound: REMOVE is 2 and fills
    // FRemoveSound.
    std::unique_ptr<WaveSound>* const sounds[] = {&skin.FNextLevelSound, &skin.FGameOverSound, &skin.FRemoveSound,
                                                  &skin.FNewGameSound,   &skin.FCycleSound,    &skin.FStartSound,
                                                  &skin.FQuitSound};
    for (const std::string& entry : entries) {
        const int key = FindKey(entry, SoundKeys);
        if (key >= 0)
            LoadSound(*sounds[key], load.Source(), EntryValue(entry));
    }
}

// The order has to match ButtonFiles. The index is not checked and must lie between 0 and 4.
const TSkinButton& Button(const TSkinState& skin, int index)
{
    const TSkinButton* buttons[] = {&skin.FAboutButton, &skin.FMinimizeButton, &skin.FCloseButton,
                                    &skin.FHighScoreButton, &skin.FNewGameButton};
    return *buttons[index];
}
