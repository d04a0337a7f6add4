/*
 * Builds skins out of seeded random choices and loads them one after another into a real main
 * window. Line joins keys, separators and values, Description stacks such lines under a squares
 * heading, and WriteSkin puts that text on disk beside whole, damaged or random picture data. The
 * helpers share one generator, so adding, dropping or reordering a draw changes what later rounds
 * get.
 */
#include "mainwindow/newMain.h"
#include "platform/SettingsKey.h"
#include "platform/WavePlayer.h"
#include "rules/Exception.h"
#include "support/Fixtures.h"
#include "support/SkinFolder.h"
#include "support/TempFolder.h"
#include "support/TestServices.h"

#include <QBuffer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

namespace fs = std::filesystem;

namespace {

// Random description files and random bytes for pictures and sounds, fed to
// the loader a bounded number of times with a fixed seed: a load may fail
// only with the library's exception, and the window must still paint.
class SkinFuzz : public testing::Test {
protected:
    static constexpr int Rounds = 250;

    template <typename T>
    const T& Pick(const std::vector<T>& choices)
    {
        // Both ends of the distribution are included, hence size() - 1. The list must not be
        // empty: 0 - 1 would wrap to the largest std::size_t.
        return choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(FRandom)];
    }
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(FRandom); }

    std::string Number()
    {
        static const std::vector<std::string> oddities = {"0", "-1", "1", "2147483647", "-2147483648", "$FFFFFFFF",
                                                         "$8000000F", "0x10", "", " ", "x", "1e9", "--3", "$"};
        // One draw in three takes an oddity: a limit of 32-bit integers, a hex form, a blank or
        // text that is no number.
        return Between(0, 2) == 0 ? Pick(oddities) : std::to_string(Between(-40, 400));
    }

    std::string Value()
    {
        std::string value = Number();
        // Up to four more numbers follow, so a value can come out as "12, -1,,300".
        for (int more = Between(0, 4); more > 0; --more)
            value += Pick(std::vector<std::string>{",", ", ", " ", "\"", ",,"}) + Number();
        if (Between(0, 5) == 0)
            value = Pick(std::vector<std::string>{"pic", "..\\up", "/abs", "GRID", "a b", "\"q", "LEVEL_"}) + value;
        return value;
    }

    std::string Line()
    {
        static const std::vector<std::string> keys = {
            "INVISIBLE", "SQUARES", "OFFSET", "BASE", "ABOUT", "MINIMIZE", "CLOSE", "HISCORE", "NEWGAME", "GRID",
            "Gridlines", "Star", "pic", "LEVELFONT", "LEVELSIZE", "LEVELCOLOR", "SCOREFONT", "SCORESIZE", "SCORECOLOR",
            "SCORE", "LEVEL", "FONT", "SIZE", "COLOR", "BITMAP", "REMOVE", "GAMEOVER", "NEWGAME", "CYCLE", "QUITGAME",
            "STARTGAME", "MOVE", "MOVE2", "REPLACE", "", "=", "[", ";"};
        static const std::vector<std::string> sections = {"squares", "images", "entryfields", "audio", "LEVEL_1",
                                                          "level_2", "LEVEL_x", "", "[nested]"};
        if (Between(0, 6) == 0)
            return "[" + Pick(sections) + "]";
        std::string key = Pick(keys);
        if (Between(0, 3) == 0)
            key += std::to_string(Between(0, 40));
        return key + Pick(std::vector<std::string>{"=", " = ", "", "=="}) + Value();
    }

    std::string Description()
    {
        // The fixed heading puts the lines before the first random heading into a section.
        std::string text = "[squares]\n";
        for (int lines = Between(0, 40); lines > 0; --lines)
            text += Line() + Pick(std::vector<std::string>{"\n", "\r\n", "\n\n"});
        return text;
    }

    QByteArray ValidBitmap()
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImage image(Between(1, 24), Between(1, 12), QImage::Format_RGB32);
        image.fill(QColor::fromRgb(static_cast<QRgb>(Between(0, 0xFFFFFF))));
        image.save(&buffer, "BMP");
        return bytes;
    }

    // A real bitmap, a damaged one, or plain random bytes.
    QByteArray FileBytes()
    {
        QByteArray bytes = ValidBitmap();
        // Kind 0 leaves the bitmap whole. Kind 1 overwrites one to eight bytes, kind 2 cuts off
        // the tail, possibly down to nothing, and kind 3 puts 0 to 200 random bytes in its place.
        const int kind = Between(0, 3);
        if (kind == 1)
            for (int flips = Between(1, 8); flips > 0; --flips)
                bytes[Between(0, static_cast<int>(bytes.size()) - 1)] = static_cast<char>(Between(0, 255));
        if (kind == 2)
            bytes.truncate(Between(0, static_cast<int>(bytes.size())));
        if (kind == 3) {
            bytes.resize(Between(0, 200));
            for (char& byte : bytes)
                byte = static_cast<char>(Between(0, 255));
        }
        return bytes;
    }

    void WriteSkin(const fs::path& folder)
    {
        fs::create_directory(folder);
        WriteText(folder / "blokkari.ini", Description());
        static const std::vector<std::string> files = {
            "bg.bmp", "squares.bmp", "about.bmp", "minimize.bmp", "close.bmp", "hiscore.bmp", "newgame.bmp",
            "GRID.bmp", "Gridlines.bmp", "Star.bmp", "pic.bmp", "numbers.bmp", "Moon.bmp", "0.wav", "1.wav"};
        // A file is left out one time in five, so missing files are met too. The .wav names get
        // the same picture or junk bytes as the rest.
        for (const std::string& file : files)
            if (Between(0, 4) != 0) {
                const QByteArray bytes = FileBytes();
                std::ofstream(folder / file, std::ios::binary).write(bytes.constData(), bytes.size());
            }
    }

    // GoogleTest makes a fresh fixture for a test, so the sequence restarts at this seed and a
    // failing round can be repeated.
    std::mt19937 FRandom{20261222};
};

TEST_F(SkinFuzz, RandomSkinsFailOnlyWithTheLibrarysExceptions)
{
    const TempFolder game;
    TSkinFolder(game.Path(), "start")
        .Picture("bg.bmp", SolidStrip({Qt::gray}, 50, 40))
        .Picture("squares.bmp", SolidStrip({Qt::white, Qt::red, Qt::green, Qt::blue}, 2, 2))
        .Description("[squares]\nSQUARES=3\n");
    // Must be stored before the window is built, because the constructor loads the selected skin.
    SettingsKey::Write("SelectedSkin", "start");
    const TTestServices services;
    TForm4 window(services, PortableFolders(game.Path()));
    int failures = 0;
    for (int round = 0; round < Rounds; ++round) {
        // A new name per round matters: loading the skin that is already loaded does nothing.
        const std::string skin = "skin" + std::to_string(round);
        WriteSkin(game.Path() / skin);
        try {
            // An exception of another type is not caught below and fails the test.
            window.LoadSkin(skin, false);
        } catch (const Exception&) {
            ++failures;
        }
        window.FormPaint();
        ASSERT_EQ(window.WindowCanvas().Image().size(), window.size()) << skin;
    }
    // Both outcomes must have been met, or the files were not random enough.
    EXPECT_GT(failures, 0);
    EXPECT_LT(failures, Rounds);
    // A skin that loaded may have started a sound; this ends it while the window still exists.
    WavePlayer::PlayAsync(nullptr);
}

}
