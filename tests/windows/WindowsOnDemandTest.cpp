/*
 * Checks that only the main window is made at start, the others when they are first asked for, and
 * that a player cannot tell the difference. A window made late must show the name, e-mail and
 * organisation stored at start. The mini-game must get the same fields whether its window is made
 * at once or after the main field was dealt anew, which is shown by comparing two starts with the
 * same random seed.
 */
#include "about/About.h"
#include "app/Forms.h"
#include "highscores/HiScore.h"
#include "mainwindow/InitSettings.h"
#include "mainwindow/Mess.h"
#include "mainwindow/newMain.h"
#include "minigame/HiddenForm.h"
#include "platform/SettingsKey.h"
#include "support/Fixtures.h"
#include "support/SkinFolder.h"
#include "support/TempFolder.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every cell of a field, column by column.
template <typename TField>
std::vector<int> Cells(const TField& field, int columns, int rows)
{
    std::vector<int> cells;
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < rows; ++row)
            cells.push_back(field.Cell(column, row));
    return cells;
}

std::vector<int> MainField(TForms& windows)
{
    return Cells(windows.Form4().Board(), TBoard::FieldColumns, TBoard::FieldRows);
}

std::vector<int> MiniField(TForms& windows)
{
    return Cells(windows.HiddenForm().Board(), TMiniBoard::FieldSize, TMiniBoard::FieldSize);
}

// The game's windows that exist, by class, in the order of the forms.
std::vector<std::string> WindowsMade()
{
    std::vector<std::string> made;
    // The outer loop runs over the class names, so the result has a fixed order whatever order Qt
    // lists its windows in. Other top-level widgets, such as popups, match no name and are left
    // out.
    for (const char* form : {"TForm4", "TForm2", "TForm3", "TNote", "THiddenForm"})
        for (const QWidget* window : QApplication::topLevelWidgets())
            if (window->metaObject()->className() == std::string(form))
                made.push_back(form);
    return made;
}

class WindowsOnDemand : public testing::Test {
protected:
    void SetUp() override
    {
        // The skin and the setting that selects it must exist before Start, which reads them for
        // the main window.
        TSkinFolder("default")
            .Picture("bg.bmp", Solid(300, 200, QColor(10, 20, 30)))
            .Picture("squares.bmp", Solid(40, 10, QColor(200, 0, 0)))
            .Picture("Grid.bmp", Solid(200, 140, QColor(60, 60, 60)))
            .Description("[squares]\nSQUARES=3\n[images]\nGrid=50,20\n");
        SettingsKey::Write("SelectedSkin", "default");
    }

    std::unique_ptr<TForms> Start(const std::vector<std::string>& arguments = {})
    {
        return CreateForms(Services, CurrentFolders(), arguments,
                           TFirstSkinRead(CurrentFolders(), StartingSkin(CurrentFolders())));
    }

    TempCurrentFolder Folder;
    TTestServices Services;
};

TEST_F(WindowsOnDemand, OnlyTheMainWindowIsMadeAtStart)
{
    const std::unique_ptr<TForms> windows = Start();
    EXPECT_EQ(WindowsMade(), std::vector<std::string>{"TForm4"});
    // Asking for a window is what makes it; the result is not needed here.
    windows->Note();
    EXPECT_EQ(WindowsMade(), (std::vector<std::string>{"TForm4", "TNote"}));
}

TEST_F(WindowsOnDemand, TheUploadStartShowsTheHighScoreWindowAtStart)
{
    // No such file is written: the name alone decides that the window opens and that 6 is
    // selected.
    const std::unique_ptr<TForms> windows = Start({"UL", (Folder.Path() / "hi6.bkx").string()});
    EXPECT_EQ(WindowsMade(), (std::vector<std::string>{"TForm4", "TForm3"}));
    TForm3& highScores = windows->Form3();
    EXPECT_TRUE(highScores.isVisible());
    EXPECT_TRUE(highScores.Panel3->isVisible());
    EXPECT_EQ(highScores.ComboBox1->currentText(), "6");
}

TEST_F(WindowsOnDemand, TheHighScoreWindowShowsTheIdentityReadAtStart)
{
    SettingsKey::Write("HiName", "Ann at start");
    SettingsKey::Write("HiEmail", "ann@start.example");
    SettingsKey::Write("HiOrganisation", "Start Club");
    const std::unique_ptr<TForms> windows = Start();
    // Changed after the start but before the window is made. A window that read the settings on
    // its own creation would show Bob.
    SettingsKey::Write("HiName", "Bob later");
    SettingsKey::Write("HiEmail", "bob@later.example");
    SettingsKey::Write("HiOrganisation", "");
    TForm3& highScores = windows->Form3();
    EXPECT_EQ(highScores.HiName->text(), "Ann at start");
    EXPECT_EQ(highScores.HiEmail->text(), "ann@start.example");
    EXPECT_EQ(highScores.Edit1->text(), "Start Club");
}

// The main field, the mini-game's first field, a new main field and a new
// mini-game field, in the order the random source deals them.
struct TDealt {
    std::vector<int> Main;
    std::vector<int> Mini;
    std::vector<int> NextMain;
    std::vector<int> NextMini;
};

TDealt AllWindowsAtStart(TForms& windows)
{
    windows.Form2();
    windows.Form3();
    windows.Note();
    windows.HiddenForm();
    // Braces evaluate their values from left to right, and both windows exist by now, so these are
    // the first fields of each, read before anything is dealt again.
    TDealt dealt{MainField(windows), MiniField(windows), {}, {}};
    windows.Form4().Board().Fill(3);
    dealt.NextMain = MainField(windows);
    windows.HiddenForm().Board().Fill(TMiniGame::ColourCount);
    dealt.NextMini = MiniField(windows);
    return dealt;
}

// The mini-game's window is made after a new main field was dealt.
TDealt MiniGameLater(TForms& windows)
{
    // The mini-game's field stays empty for now, as reading it would already make its window.
    TDealt dealt{MainField(windows), {}, {}, {}};
    windows.Form4().Board().Fill(3);
    dealt.NextMain = MainField(windows);
    windows.Form3();
    // This call makes the mini-game's window, after the main field has used the random source once
    // more. Its first field must still be the one it would have had at start.
    dealt.Mini = MiniField(windows);
    windows.HiddenForm().Board().Fill(TMiniGame::ColourCount);
    dealt.NextMini = MiniField(windows);
    return dealt;
}

// The main window seeds the source from the clock's second: two starts in the
// same second deal the same first field, and a start that fell into the next
// second is tried again.
TEST_F(WindowsOnDemand, FieldsDealtAfterStartAreThoseOfAllWindowsMadeAtStart)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The windows of a start live until the end of their statement, so the first set is gone
        // before the second is made.
        const TDealt atStart = AllWindowsAtStart(*Start());
        const TDealt later = MiniGameLater(*Start());
        // Different first fields mean different seeds, and comparing the rest would then say
        // nothing.
        if (later.Main != atStart.Main)
            continue;
        EXPECT_EQ(later.Mini, atStart.Mini);
        EXPECT_EQ(later.NextMain, atStart.NextMain);
        EXPECT_EQ(later.NextMini, atStart.NextMini);
        // Shows that the second Fill really dealt a new field; otherwise the comparison above
        // could hold without testing anything.
        EXPECT_NE(later.NextMini, later.Mini);
        return;
    }
    FAIL() << "no two starts fell into the same second";
}

}
