#include "mainwindow/newMain.h"
#include "platform/Bitmap.h"
#include "platform/Colour.h"
#include "platform/GameFolders.h"
#include "rules/CommaText.h"
#include "rules/IniFile.h"
#include "rules/SkinValues.h"
#include "rules/StrToInt.h"
#include "rules/TextCase.h"
#include "skins/SkinReader.h"
#include "skins/SkinSource.h"
#include "support/TempFolder.h"
#include "support/TestServices.h"

#include <QImage>
#include <QRect>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// The skins the game ships, read as the game reads them: their description
// files, pictures and sounds, and how they fit together on the window.
namespace {

const std::vector<std::string> ShippedSkinNames = {"default", "night"};

struct TPicturePlace {
    std::string Key;
    std::string FileName;
    QPoint At;
};

// The skins as they lie in the source tree, read only.
const TGameFolders& ShippedFolders()
{
    static const TGameFolders folders = PortableFolders(fs::path(BLOKKARI_SOURCE_DIR) / "skins");
    return folders;
}

class TShippedSkin {
public:
    explicit TShippedSkin(const std::string& folder)
        : FFolder(folder), FSource(*TSkinSource::Open(ShippedFolders(), folder)), FDescription(ReadDescription(FSource))
    {
        FBase = Value("squares", "BASE").value_or("");
        FSource.SetBase(FBase);
    }

    const std::string& Folder() const { return FFolder; }
    const std::string& Base() const { return FBase; }
    const IniFile& Description() const { return FDescription; }

    // The entry's value when the section has an entry of exactly this key.
    std::optional<std::string> Value(const std::string& section, const std::string& key) const
    {
        for (const std::string& entry : FDescription.ReadSectionValues(section))
            if (UpperCase(EntryKey(entry)) == key)
                return EntryValue(entry);
        return std::nullopt;
    }

    std::int32_t Integer(const std::string& section, const std::string& key) const
    {
        const auto value = Value(section, key);
        EXPECT_TRUE(value) << FFolder << " has no " << key << " in [" << section << "]";
        return StrToInt(value.value_or("0"));
    }

    // A file of the skin, else of its base skin, as the game finds it.
    std::string Contents(const std::string& name) const
    {
        const std::vector<char> bytes = FSource.Read(name, MaxPictureBytes);
        return {bytes.begin(), bytes.end()};
    }
    bool HasOwn(const std::string& name) const { return FSource.OwnFile(name, MaxPictureBytes).has_value(); }

    QImage Picture(const std::string& name) const
    {
        return Bitmap::FromBytes(FSource.Read(name, MaxPictureBytes)).Image();
    }

    QRgb Key(const std::string& section) const { return ToQColor(Integer(section, "INVISIBLE")).rgb(); }

    std::vector<TPicturePlace> Pictures() const
    {
        std::vector<TPicturePlace> pictures;
        for (const std::string& entry : FDescription.ReadSectionValues("images")) {
            const std::string key = EntryKey(entry);
            if (UpperCase(key) == "INVISIBLE")
                continue;
            const TPosition at = ReadPosition(entry);
            pictures.push_back({key, FileNameOf(key), QPoint(at.X, at.Y)});
        }
        return pictures;
    }

    TPicturePlace Field() const
    {
        for (const TPicturePlace& picture : Pictures())
            if (HasKey(picture.Key, "GRID"))
                return picture;
        ADD_FAILURE() << FFolder << " has no field picture";
        return {};
    }

    QRect FieldRect() const
    {
        const TPicturePlace field = Field();
        return QRect(field.At, Picture(field.FileName).size());
    }

    QRect PlaceOf(const std::string& key) const
    {
        for (const TPicturePlace& picture : Pictures())
            if (picture.Key == key)
                return QRect(picture.At, PieceSize(picture));
        ADD_FAILURE() << FFolder << " has no picture " << key;
        return {};
    }

    QSize PieceSize(const TPicturePlace& picture) const
    {
        const QImage image = Picture(picture.FileName);
        return IsButton(picture.Key) ? QSize(image.width() / 2, image.height()) : image.size();
    }

    static bool IsButton(const std::string& key)
    {
        return FindKey(key, {"ABOUT", "MINIMIZE", "CLOSE", "HISCORE", "NEWGAME"}) >= 0;
    }

private:
    static std::string FileNameOf(const std::string& key)
    {
        static const std::map<std::string, std::string> buttons = {
            {"ABOUT", "about.bmp"}, {"MINIMIZE", "minimize.bmp"}, {"CLOSE", "close.bmp"},
            {"HISCORE", "hiscore.bmp"}, {"NEWGAME", "newgame.bmp"}};
        const auto button = buttons.find(UpperCase(key));
        return button == buttons.end() ? key + ".bmp" : button->second;
    }

    std::string FFolder;
    TSkinSource FSource;
    IniFile FDescription;
    std::string FBase;
};

// The shipped skins copied into a fresh program folder.
class ShippedSkinFolders : public ::testing::Test {
protected:
    ShippedSkinFolders()
    {
        fs::copy(fs::path(BLOKKARI_SOURCE_DIR) / "skins", FProgramFolder.Path(), fs::copy_options::recursive);
    }

    TempFolder FProgramFolder;
};

class ShippedSkins : public ShippedSkinFolders, public ::testing::WithParamInterface<std::string> {};

double Lightness(QRgb pixel)
{
    return 0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel);
}

// The mean lightness of the pixels of a piece that are not see-through.
double VisibleLightness(const QImage& piece, QRgb key)
{
    double sum = 0;
    int count = 0;
    for (int y = 0; y < piece.height(); ++y)
        for (int x = 0; x < piece.width(); ++x)
            if ((piece.pixel(x, y) & 0xFFFFFF) != (key & 0xFFFFFF)) {
                sum += Lightness(piece.pixel(x, y));
                ++count;
            }
    return count ? sum / count : -1;
}

int CountPixels(const QImage& piece, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < piece.height(); ++y)
        for (int x = 0; x < piece.width(); ++x)
            count += (piece.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return count;
}

bool CornersAre(const QImage& piece, QRgb colour)
{
    const int right = piece.width() - 1;
    const int bottom = piece.height() - 1;
    for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
        if ((piece.pixel(corner) & 0xFFFFFF) != (colour & 0xFFFFFF))
            return false;
    return true;
}

std::vector<QImage> Pieces(const QImage& strip, int count)
{
    std::vector<QImage> pieces;
    const int width = strip.width() / count;
    for (int k = 0; k < count; ++k)
        pieces.push_back(strip.copy(k * width, 0, width, strip.height()));
    return pieces;
}

int EntryIndex(const std::vector<std::string>& entries, const std::string& key)
{
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (UpperCase(EntryKey(entries[i])) == key)
            return static_cast<int>(i);
    return -1;
}

TEST_P(ShippedSkins, BricksAreEqualPiecesWhoseColoursDifferInLightness)
{
    const TShippedSkin skin(GetParam());
    const std::vector<std::string> squares = skin.Description().ReadSectionValues("squares");
    ASSERT_LT(EntryIndex(squares, "INVISIBLE"), EntryIndex(squares, "SQUARES")) << "the key must cut the bricks";
    const int colours = skin.Integer("squares", "SQUARES");
    ASSERT_GE(colours, 3);
    const QImage strip = skin.Picture("squares.bmp");
    ASSERT_EQ(strip.width() % (colours + 1), 0);
    const std::vector<QImage> pieces = Pieces(strip, colours + 1);
    const QRgb key = skin.Key("squares");
    std::vector<double> lightness;
    for (int k = 1; k <= colours; ++k) {
        EXPECT_EQ(pieces[k].width(), pieces[k].height());
        EXPECT_LT(CountPixels(pieces[k], key), pieces[k].width() * pieces[k].height() / 20) << "brick " << k;
        lightness.push_back(VisibleLightness(pieces[k], key));
    }
    for (std::size_t a = 0; a < lightness.size(); ++a)
        for (std::size_t b = a + 1; b < lightness.size(); ++b)
            EXPECT_GE(std::abs(lightness[a] - lightness[b]), 30) << "bricks " << a + 1 << " and " << b + 1;
}

TEST_P(ShippedSkins, FieldPictureHoldsTwentyByFourteenCellsInsideItsMarginsAndIsOpaque)
{
    const TShippedSkin skin(GetParam());
    const QImage strip = skin.Picture("squares.bmp");
    const int cell = strip.width() / (skin.Integer("squares", "SQUARES") + 1);
    const CommaText offset(skin.Value("squares", "OFFSET").value_or(""));
    ASSERT_EQ(offset.Count(), 2);
    EXPECT_GT(offset.Integer(0), 0);
    EXPECT_GT(offset.Integer(1), 0);
    const QImage field = skin.Picture(skin.Field().FileName);
    EXPECT_EQ(field.width(), 20 * cell + 2 * offset.Integer(0));
    EXPECT_EQ(field.height(), 14 * cell + 2 * offset.Integer(1));
    EXPECT_EQ(CountPixels(field, skin.Key("images")), 0);
}

TEST_P(ShippedSkins, ButtonsAndDecorationsAreSeeThroughAtTheirCornersOnly)
{
    const TShippedSkin skin(GetParam());
    ASSERT_EQ(EntryIndex(skin.Description().ReadSectionValues("images"), "INVISIBLE"), 0)
        << "the key must come before every picture";
    const QRgb key = skin.Key("images");
    for (const TPicturePlace& picture : skin.Pictures()) {
        if (HasKey(picture.Key, "GRID"))
            continue;
        const QImage image = skin.Picture(picture.FileName);
        const bool button = TShippedSkin::IsButton(picture.Key);
        if (button) {
            EXPECT_EQ(image.width() % 2, 0) << picture.FileName;
        }
        for (const QImage& piece : Pieces(image, button ? 2 : 1)) {
            EXPECT_TRUE(CornersAre(piece, key)) << picture.FileName;
            EXPECT_GT(piece.width() * piece.height() - CountPixels(piece, key), piece.width() * piece.height() / 4)
                << picture.FileName;
        }
    }
}

TEST_P(ShippedSkins, EveryButtonIsListedAndNothingCoversTheFieldOrLeavesTheWindow)
{
    const TShippedSkin skin(GetParam());
    const QRect window(QPoint(0, 0), skin.Picture("bg.bmp").size());
    const QRect field = skin.FieldRect();
    EXPECT_TRUE(window.contains(field));
    std::vector<QRect> placed;
    int buttons = 0;
    for (const TPicturePlace& picture : skin.Pictures()) {
        if (HasKey(picture.Key, "GRID"))
            continue;
        buttons += TShippedSkin::IsButton(picture.Key);
        placed.push_back(QRect(picture.At, skin.PieceSize(picture)));
    }
    EXPECT_EQ(buttons, 5);
    for (const char* number : {"SCORE", "LEVEL"}) {
        const CommaText bounds(skin.Value("entryfields", number).value_or(""));
        ASSERT_EQ(bounds.Count(), 4) << number;
        placed.push_back(QRect(bounds.Integer(0), bounds.Integer(1), bounds.Integer(2), bounds.Integer(3)));
    }
    for (std::size_t a = 0; a < placed.size(); ++a) {
        EXPECT_TRUE(window.contains(placed[a])) << a;
        EXPECT_FALSE(placed[a].intersects(field)) << a;
        for (std::size_t b = a + 1; b < placed.size(); ++b)
            EXPECT_FALSE(placed[a].intersects(placed[b])) << a << " and " << b;
    }
}

struct TLevelChanges {
    std::map<std::string, QPoint> Moves;
    std::map<std::string, std::string> Replacements;
};

std::map<int, TLevelChanges> LevelChanges(const TShippedSkin& skin)
{
    std::map<int, TLevelChanges> levels;
    for (const std::string& section : skin.Description().ReadSections()) {
        if (!IsLevelSection(section))
            continue;
        TLevelChanges& changes = levels[SectionLevel(section)];
        for (const std::string& entry : skin.Description().ReadSectionValues(section)) {
            const CommaText items(EntryValue(entry));
            if (HasKey(entry, "MOVE"))
                changes.Moves[items.Item(0)] = QPoint(items.Integer(1), items.Integer(2));
            else if (HasKey(entry, "REPLACE"))
                changes.Replacements[items.Item(0)] = items.Item(1);
        }
    }
    return levels;
}

TEST_P(ShippedSkins, LevelChangesStayOnTheWindowAndTheFirstLevelUndoesThem)
{
    const TShippedSkin skin(GetParam());
    const QRect window(QPoint(0, 0), skin.Picture("bg.bmp").size());
    const std::map<int, TLevelChanges> levels = LevelChanges(skin);
    ASSERT_TRUE(levels.contains(1));
    const TLevelChanges& first = levels.at(1);
    for (const auto& [level, changes] : levels) {
        EXPECT_GE(level, 1);
        for (const auto& [name, at] : changes.Moves) {
            const QRect place = skin.PlaceOf(name);
            const QRect moved(at, place.size());
            EXPECT_TRUE(window.contains(moved)) << name << " at level " << level;
            EXPECT_FALSE(moved.intersects(skin.FieldRect())) << name << " at level " << level;
            ASSERT_TRUE(first.Moves.contains(name)) << name;
            EXPECT_EQ(first.Moves.at(name), place.topLeft()) << name;
        }
        for (const auto& [name, replacement] : changes.Replacements) {
            skin.PlaceOf(name);
            EXPECT_NO_THROW(skin.Picture(replacement + ".bmp")) << replacement;
            ASSERT_TRUE(first.Replacements.contains(name)) << name;
            EXPECT_EQ(first.Replacements.at(name), name);
        }
    }
}

TEST_P(ShippedSkins, IconIsThirtyTwoBySixteenOnWhite)
{
    const TShippedSkin skin(GetParam());
    ASSERT_TRUE(skin.HasOwn("sm_icon.bmp")) << "the icon is never the base skin's";
    const QImage icon = skin.Picture("sm_icon.bmp");
    ASSERT_EQ(icon.size(), QSize(32, 16));
    EXPECT_TRUE(CornersAre(icon, qRgb(255, 255, 255)));
    EXPECT_GT(32 * 16 - CountPixels(icon, qRgb(255, 255, 255)), 32 * 16 / 3);
}

TEST_P(ShippedSkins, NextLevelAndGameOverNotesAreTwoPicturesOfNoteSize)
{
    const TShippedSkin skin(GetParam());
    for (const char* note : {"nxtlevel.bmp", "gameover.bmp"}) {
        const QImage picture = skin.Picture(note);
        EXPECT_EQ(picture.size(), QSize(300, 120)) << note;
    }
    EXPECT_NE(skin.Picture("nxtlevel.bmp"), skin.Picture("gameover.bmp"));
}

std::uint32_t LittleEndian(const std::string& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

struct TWaveFacts {
    std::uint32_t Rate = 0;
    int Milliseconds = 0;
    int Peak = 0;
};

// A plain 16-bit mono PCM wave file: its header fields, checked, and its samples.
TWaveFacts ReadWave(const std::string& bytes)
{
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(LittleEndian(bytes, 4, 4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(LittleEndian(bytes, 20, 2), 1u) << "PCM";
    EXPECT_EQ(LittleEndian(bytes, 22, 2), 1u) << "mono";
    EXPECT_EQ(LittleEndian(bytes, 34, 2), 16u) << "16 bits";
    EXPECT_EQ(bytes.substr(36, 4), "data");
    const std::uint32_t size = LittleEndian(bytes, 40, 4);
    EXPECT_EQ(size, bytes.size() - 44);
    TWaveFacts facts;
    facts.Rate = LittleEndian(bytes, 24, 4);
    EXPECT_EQ(LittleEndian(bytes, 28, 4), facts.Rate * 2);
    facts.Milliseconds = facts.Rate ? static_cast<int>(size / 2 * 1000 / facts.Rate) : 0;
    for (std::size_t at = 44; at + 1 < bytes.size(); at += 2)
        facts.Peak = std::max(facts.Peak, std::abs(static_cast<std::int16_t>(LittleEndian(bytes, at, 2))));
    return facts;
}

TEST_P(ShippedSkins, EverySoundIsAShortAudibleWaveAndTheQuitSoundShorterStill)
{
    const TShippedSkin skin(GetParam());
    const std::vector<std::string> keys = {"LEVEL", "GAMEOVER", "REMOVE", "NEWGAME", "CYCLE", "STARTGAME", "QUITGAME"};
    for (const std::string& key : keys) {
        const auto name = skin.Value("audio", key);
        ASSERT_TRUE(name) << key;
        const std::string bytes = skin.Contents(*name);
        ASSERT_GT(bytes.size(), 44u) << *name;
        const TWaveFacts wave = ReadWave(bytes);
        EXPECT_TRUE(wave.Rate == 22050 || wave.Rate == 44100) << *name;
        EXPECT_GT(wave.Milliseconds, 50) << *name;
        EXPECT_LT(wave.Milliseconds, key == "QUITGAME" ? 1000 : 1500) << *name;
        EXPECT_GT(wave.Peak, 8000) << *name;
    }
}

INSTANTIATE_TEST_SUITE_P(EachSkin, ShippedSkins, ::testing::ValuesIn(ShippedSkinNames));

// The pixels of the box whose colour lies far from the sky's at its row: the
// ink of a letter that shows, not its faint halo.
int StandingOut(const QImage& background, const QRect& box)
{
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const QRgb sky = background.pixel(4, y);
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb pixel = background.pixel(x, y);
            count += std::abs(qRed(pixel) - qRed(sky)) + std::abs(qGreen(pixel) - qGreen(sky))
                         + std::abs(qBlue(pixel) - qBlue(sky)) > 200;
        }
    }
    return count;
}

using DefaultSkin = ShippedSkinFolders;

// "Blokkari" stands on the sky at the top left; its first letter, the "B",
// shows at least half as much as the "o" after the "l".
TEST_F(DefaultSkin, TheTitlesFirstLetterStandsOutFromTheSkyAsTheOthersDo)
{
    const QImage background = TShippedSkin("default").Picture("bg.bmp");
    const int first = StandingOut(background, QRect(22, 22, 28, 40));
    const int other = StandingOut(background, QRect(68, 30, 26, 32));
    EXPECT_GT(other, 50);
    EXPECT_GT(first, other / 2);
}

using NightSkin = ShippedSkinFolders;

TEST_F(NightSkin, BuildsOnTheDefaultSkinWithFourColoursDigitPicturesAndItsOwnSize)
{
    const TShippedSkin night("night");
    const TShippedSkin base("default");
    EXPECT_EQ(night.Base(), "default");
    EXPECT_EQ(night.Integer("squares", "SQUARES"), 4);
    EXPECT_NE(night.Picture("bg.bmp").size(), base.Picture("bg.bmp").size());
    ASSERT_TRUE(night.Value("entryfields", "BITMAP"));
    const QImage digits = night.Picture("numbers.bmp");
    ASSERT_EQ(digits.width() % 10, 0);
    const QRgb key = ToQColor(night.Integer("entryfields", "BITMAP")).rgb();
    std::vector<QImage> pieces = Pieces(digits, 10);
    for (int digit = 0; digit < 10; ++digit) {
        EXPECT_TRUE(CornersAre(pieces[digit], key)) << digit;
        EXPECT_GT(digits.width() / 10 * digits.height() - CountPixels(pieces[digit], key), 10) << digit;
        for (int other = 0; other < digit; ++other)
            EXPECT_NE(pieces[digit], pieces[other]) << digit << " and " << other;
    }
}

// Whether some pixel of the box lies within a small distance of the colour.
bool ShowsColour(const QImage& picture, const QRect& box, QRgb colour)
{
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (std::abs(qRed(pixel) - qRed(colour)) < 16 && std::abs(qGreen(pixel) - qGreen(colour)) < 16
                && std::abs(qBlue(pixel) - qBlue(colour)) < 16)
                return true;
        }
    return false;
}

// Each note's row of bricks at its foot shows the skin's own brick colours,
// taken from the bricks' bodies beside their emblems.
TEST_P(ShippedSkins, TheNotesShowTheSkinsOwnBricks)
{
    const TShippedSkin skin(GetParam());
    EXPECT_TRUE(skin.HasOwn("nxtlevel.bmp")) << "the skin's own notes";
    EXPECT_TRUE(skin.HasOwn("gameover.bmp")) << "the skin's own notes";
    const int colours = skin.Integer("squares", "SQUARES");
    const std::vector<QImage> pieces = Pieces(skin.Picture("squares.bmp"), colours + 1);
    for (const char* note : {"nxtlevel.bmp", "gameover.bmp"}) {
        const QImage picture = skin.Picture(note);
        const QRect brickRow(0, picture.height() - 30, picture.width(), 26);
        for (int k = 1; k <= colours; ++k) {
            const QImage& piece = pieces[static_cast<std::size_t>(k)];
            const QRgb body = piece.pixel(piece.width() / 4 + 1, piece.height() * 3 / 4);
            EXPECT_TRUE(ShowsColour(picture, brickRow, body)) << note << " colour " << k;
        }
    }
}

TEST_F(NightSkin, HoldsOnlyFilesOfItsOwn)
{
    const TShippedSkin night("night");
    const TShippedSkin base("default");
    for (const std::string& name : TSkinSource::Open(ShippedFolders(), "night")->OwnFileNames()) {
        if (name == "blokkari.ini" || !base.HasOwn(name))
            continue;
        EXPECT_NE(night.Contents(name), base.Contents(name)) << name;
    }
}

// Whether the pixel is the middle pixel of one of the bricks.
bool IsBrickMiddle(QRgb pixel, const QImage& strip, int colours)
{
    const std::vector<QImage> pieces = Pieces(strip, colours + 1);
    for (int k = 1; k <= colours; ++k)
        if ((pieces[k].pixel(pieces[k].width() / 2, pieces[k].height() / 2) & 0xFFFFFF) == (pixel & 0xFFFFFF))
            return true;
    return false;
}

TEST_F(ShippedSkinFolders, EachLoadsIntoTheMainWindowAndPaintsItsBackgroundAndBricks)
{
    const TTestServices services;
    TForm4 window(services, PortableFolders(FProgramFolder.Path()));
    for (const std::string name : {"night", "default", "night"}) {
        window.LoadSkin(name, false);
        const TShippedSkin skin(name);
        const QImage background = skin.Picture("bg.bmp");
        EXPECT_EQ(window.size(), background.size()) << name;
        window.FormPaint();
        const QImage& shown = window.WindowCanvas().Image();
        EXPECT_EQ(shown.pixel(3, background.height() - 3) & 0xFFFFFF, background.pixel(3, background.height() - 3) & 0xFFFFFF)
            << name;
        const QImage strip = skin.Picture("squares.bmp");
        const int colours = skin.Integer("squares", "SQUARES");
        const int cell = strip.width() / (colours + 1);
        const QPoint origin(window.Skin().FBoardLeft, window.Skin().FBoardTop);
        for (const QPoint corner : {QPoint(0, 0), QPoint(19, 13)}) {
            const QPoint middle = origin + corner * cell + QPoint(cell / 2, cell / 2);
            EXPECT_TRUE(IsBrickMiddle(shown.pixel(middle), strip, colours)) << name << " cell " << corner.x();
        }
    }
}

}
