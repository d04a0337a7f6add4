/*
 * Drives the high score window through a real TForm3 and checks what it leaves in the table files,
 * the settings, the list and the message boxes. A test usually prepares a table file through
 * Store, makes the form with its first call to Form(), hands it a result with CheckHighScore, then
 * clicks and types as a player would. Results are read back from the file instead of from the
 * form, so a wrong save cannot hide behind a right display. Files lie in a temporary folder held
 * by the fixture, while the settings outlive a test and are cleared after it. Later tests hold the
 * table's lock, block the write, or compare pixels of the drawn list.
 */
#include "BuildSettings.h"
#include "highscores/HeaderControl.h"
#include "highscores/HiScore.h"
#include "platform/SettingsKey.h"
#include "platform/UrlLink.h"
#include "rules/Data.h"
#include "rules/HighScoreTables.h"
#include "rules/TableStore.h"
#include "support/OtherGame.h"
#include "support/TempFolder.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QTest>
#include <QToolButton>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

// A file that cannot be opened gives an empty vector, since the stream iterator is then at its end
// from the start.
std::vector<char> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Fills as many rows from the top as there are scores and leaves the rest alone. The span is
// indexed without a check, so there must not be more scores than rows. Dates are not set, which is
// why such rows show as "0000-00-00".
void SetScores(std::span<THighScoreEntry> table, const std::vector<int>& scores)
{
    for (std::size_t i = 0; i < scores.size(); ++i) {
        table[i].Score = scores[i];
        table[i].Level = 3;
        std::strcpy(table[i].Name, "old");
    }
}

// Writes a table file whose every table is full of the score, except Level2,
// and returns what it holds.
THighScoreTables WriteFullTables(const TTableStore& store, int colourCount, int score, const std::vector<int>& level2)
{
    // Starts from zeroed tables, so rows that level2 does not reach keep a score of 0.
    THighScoreTables tables{};
    SetScores(tables.Total, std::vector<int>(20, score));
    SetScores(tables.Level1, std::vector<int>(4, score));
    SetScores(tables.Level2, level2);
    SetScores(tables.Level3, std::vector<int>(4, score));
    // The tables are both written and returned, so that a test can change a row of the copy and
    // write it again.
    store.Write(tables, colourCount);
    return tables;
}

std::vector<std::string> Lines(const QListWidget& list)
{
    std::vector<std::string> lines;
    for (int i = 0; i < list.count(); ++i)
        lines.push_back(list.item(i)->text().toStdString());
    return lines;
}

// Pixels of a line of the list that differ from the list's background.
bool HasInk(const QImage& list, int line, int fromX, int toX)
{
    // The last pixels of a line are past every field.
    const QRgb background = list.pixel(list.width() - 2, line * 16 + 8);
    for (int y = line * 16; y < line * 16 + 16; ++y)
        for (int x = fromX; x < toX; ++x)
            if (list.pixel(x, y) != background)
                return true;
    return false;
}

// Delivers the event straight to the widget and returns once it is handled. The argument buttons
// is the state after the event, so a release passes Qt::NoButton while a press or a drag passes
// the left button.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// How long a test waits for a save at most before it gives up on it: far
// beyond the five seconds a save waits for another game.
constexpr int WaitGuard = 30000;

// Members are built from the top down and destroyed from the bottom up, and their order matters:
// Store needs Folder, Messages refers into Services, and the form has to go before the services it
// was given.
class HiScoreTest : public testing::Test {
protected:
    ~HiScoreTest() override
    {
        // Settings are not part of the temporary folder. Without this a name saved by one test
        // would turn up in the fields of the next.
        QSettings(QStringLiteral("Vantrel"), QStringLiteral("Blokkari")).clear();
    }

    // Presses the real button, so a disabled button ignores it as it would a player. The call can
    // return before the file is written: while another game holds the lock, the save goes on in
    // the event loop.
    void Save()
    {
        QTest::mouseClick(Form().SpeedButton5, Qt::LeftButton);
    }

    TForm3& Form()
    {
        // The form is made on first use, so a test can put files and settings in place before it.
        // Later calls give the same form with its state; tests that need other arguments or fresh
        // settings build their own TForm3.
        if (!FForm)
            FForm = std::make_unique<TForm3>(Services, Folder.Path(), std::vector<std::string>{});
        return *FForm;
    }

    // The record as the file of the colour count will hold it, then shown.
    void ShowRecord(int colourCount)
    {
        // The file has to be written before ReadTables, which loads it, and ShowTables then lists
        // what was loaded.
        Store.Write(Record, colourCount);
        Form().ReadTables(colourCount);
        Form().ShowTables(colourCount);
    }

    // What the file of the colour count holds now.
    THighScoreTables FileTables(int colourCount) const
    {
        // Goes through Store and not the form, so it tells what was really saved. Tables with no
        // file are expected to read as zeros.
        THighScoreTables tables{};
        Store.Read(tables, colourCount);
        return tables;
    }

    TempFolder Folder;
    const TTableStore Store{Folder.Path()};
    TTestServices Services;
    const std::vector<std::string>& Messages = Services.Messages;
    THighScoreTables Record{};

private:
    std::unique_ptr<TForm3> FForm;
};

TEST_F(HiScoreTest, TheWindowComesFromItsFormResource)
{
    TForm3& form = Form();
    EXPECT_EQ(form.windowTitle().toStdString(), "Highscores");
    EXPECT_EQ(form.size(), QSize(394, 359));
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(224, 224, 224));
    EXPECT_EQ(form.font().pixelSize(), 11);
    EXPECT_FALSE(form.isVisible());
    // The panels are asked with isHidden because isVisible is false for any child of a window that
    // is not shown, and so would say nothing about the panel's own state.
    EXPECT_TRUE(form.Panel2->isHidden());
    EXPECT_TRUE(form.Panel3->isHidden());
    EXPECT_FALSE(form.ComboBox1->isEditable());
    std::vector<std::string> items;
    for (int i = 0; i < form.ComboBox1->count(); ++i)
        items.push_back(form.ComboBox1->itemText(i).toStdString());
    EXPECT_EQ(items, (std::vector<std::string>{"3", "4", "5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(form.HeaderControl1->SectionTexts(), (QStringList{"P", "Name", "L", "Score", "Date"}));
    EXPECT_EQ(form.HeaderControl1->SectionWidths(), (QStringList{"20", "200", "20", "60", "90"}));
    EXPECT_EQ(form.Label4->font().bold(), true);
    EXPECT_EQ(form.Label4->palette().color(QPalette::WindowText), QColor(153, 0, 0));
    EXPECT_EQ(form.Label5->text().toStdString(), "Requires internet connection!");
    EXPECT_EQ(form.SpeedButton2->text().toStdString(), "Sync high scores");
    EXPECT_EQ(form.SpeedButton5->text().toStdString(), "Save");
    EXPECT_FALSE(form.SpeedButton5->icon().isNull());
    EXPECT_FALSE(form.SpeedButton1->icon().isNull());
    EXPECT_FALSE(form.ViewHighscore->pixmap().isNull());
    EXPECT_EQ(form.Edit1->parentWidget(), form.Panel3);
    EXPECT_EQ(form.SpeedButton4->text().toStdString(), "Cancel");
    EXPECT_EQ(form.SpeedButton3->text().toStdString(), "Transmit");
    EXPECT_LT(form.SpeedButton4->y(), form.SpeedButton3->y());
    std::vector<std::string> panelTexts;
    for (const QLabel* text : form.Panel3->findChildren<QLabel*>())
        panelTexts.push_back(text->text().toStdString());
    // The comparison covers the order of the labels among the panel's children as well as their
    // texts.
    EXPECT_EQ(panelTexts, (std::vector<std::string>{
                              "Sync highscore with server!",
                              "If the list is used by several people, please enter a\n"
                              "group/company/school/organization name here:",
                              "You must be connected to Internet to upload highscores!"}));
}

// The 32 pixel icon and its 2x form, never the 256 pixel one.
TEST_F(HiScoreTest, TheWindowsIconIsTheSmallProgramIcon)
{
    EXPECT_EQ(Form().windowIcon().availableSizes(), (QList<QSize>{QSize(32, 32), QSize(64, 64)}));
}

// An organisation as the settings hold it, and the text Edit1 has to show for it.
struct TIdentityCase {
    const char* Organisation;
    const char* Shown;
};

TEST_F(HiScoreTest, ThePlayersIdentityComesFromTheSettings)
{
    const TIdentityCase cases[] = {{"", "Unknown"}, {"Chess Club", "Chess Club"}};
    for (const TIdentityCase& c : cases) {
        // The settings hold single-byte text: \xE9 is é in Windows-1252, and the field has to show
        // it as the Unicode character.
        SettingsKey::Write("HiName", "Ann \xE9");
        SettingsKey::Write("HiEmail", "ann@x.test");
        SettingsKey::Write("HiOrganisation", c.Organisation);
        // A new form for each case, made after the settings are written, because Form() would keep
        // the fields of the first case.
        TForm3 form(Services, Folder.Path(), {});
        EXPECT_EQ(form.HiName->text(), QStringLiteral("Ann é"));
        EXPECT_EQ(form.HiEmail->text().toStdString(), "ann@x.test");
        EXPECT_EQ(form.Edit1->text().toStdString(), c.Shown);
    }
    // Filling the field must not change the setting, which still holds the value of the last case.
    EXPECT_EQ(SettingsKey::Read("HiOrganisation"), "Chess Club");
}

TEST_F(HiScoreTest, TheListHolds36LinesInTheirOrder)
{
    ShowRecord(4);
    const std::vector<std::string> lines = Lines(*Form().ListBox1);
    // One heading and 20 rows, then three times a heading and 4 rows: 21 + 3 * 5 = 36. The
    // headings therefore stand at 0, 21, 26 and 31.
    ASSERT_EQ(lines.size(), 36u);
    EXPECT_EQ(lines[0], "Highscores");
    EXPECT_EQ(lines[1], "1,\"\",0,0,\"0000-00-00\"");
    EXPECT_EQ(lines[20], "20,\"\",0,0,\"0000-00-00\"");
    EXPECT_EQ(lines[21], "Level 1 Top Scores");
    EXPECT_EQ(lines[22], "1,\"\",0,0,\"0000-00-00\"");
    EXPECT_EQ(lines[26], "Level 2 Top Scores");
    EXPECT_EQ(lines[31], "Level 3 Top Scores");
    EXPECT_EQ(lines[35], "4,\"\",0,0,\"0000-00-00\"");
    EXPECT_EQ(Form().ComboBox1->currentText().toStdString(), "4");
}

TEST_F(HiScoreTest, ARowShowsPositionNameLevelScoreAndDate)
{
    THighScoreEntry& row = Record.Level3[1];
    std::strcpy(row.Name, "Bo \"the\" Ek");
    row.Level = 12;
    row.Score = -5;
    row.Year = 1999;
    row.Month = 5;
    row.Day = 3;
    ShowRecord(9);
    EXPECT_EQ(Lines(*Form().ListBox1)[33], "2,\"Bo \"\"the\"\" Ek\",12,-5,\"1999-05-03\"");
}

// The box offers 3 to 10, so 2 has no item to select, yet the list is still filled with its 36
// lines.
TEST_F(HiScoreTest, AColourCountOutsideTheBoxSelectsNoItem)
{
    Form().ReadTables(2);
    Form().ShowTables(2);
    EXPECT_EQ(Form().ComboBox1->currentIndex(), -1);
    EXPECT_EQ(Lines(*Form().ListBox1).size(), 36u);
}

// The tables are those of the window's table folder, whatever the current
// directory and wherever the file of the upload start lies.
TEST_F(HiScoreTest, TheUploadStartShowsTheTableOfTheTableFolder)
{
    std::strcpy(Record.Total[0].Name, "folder");
    Record.Total[0].Score = 9;
    Store.Write(Record, 4);
    // If the two folders were the same, the test could not tell which of them the table came from.
    ASSERT_NE(std::filesystem::current_path(), Folder.Path());
    TForm3 form(Services, Folder.Path(), {"UL", "/media/usb/hi4.bkx"});
    EXPECT_EQ(form.ListBox1->item(1)->text().toStdString(), "1,\"folder\",0,9,\"0000-00-00\"");
}

TEST_F(HiScoreTest, TheLinkOpensTheServersPageOfTheTableShown)
{
    Form().ReadTables(7);
    Form().ShowTables(7);
    // The number at the end of the address is the colour count being shown, here 7.
    QTest::mouseClick(Form().ViewHighscore, Qt::LeftButton);
    EXPECT_EQ(Services.OpenedUrls,
              std::vector<std::string>{std::string("http://") + BuildSettings::ServerHost + "/cgi-brenmoor/HighScore?7"});
}

TEST_F(HiScoreTest, ALevelTwoOnlyResultOpensThePanelAndSavesOnlyLevelTwo)
{
    // The last places of the other tables hold 1000, so 100, 50 and 90 miss them. In Level2, 250
    // beats the 200 in last place but not the 300 above it, so it takes index 3 and the 200 drops
    // out.
    WriteFullTables(Store, 5, 1000, {500, 400, 300, 200});
    const std::vector<char> before = ReadBytes(Store.File(5));
    // The scores come in the order total, level 1, level 2, level 3. After them follow the level
    // reached, 3, and the colour count, 5.
    Form().CheckHighScore({100, 50, 250, 90}, 3, 5);
    EXPECT_TRUE(Form().isVisible());
    EXPECT_TRUE(Form().Panel2->isVisible());
    EXPECT_EQ(Form().Label4->text().toStdString(),
              "Highscore achieved! Total: 100\r\nLevel1: 50    Level2: 250    Level3: 90");

    // Typing adds to what a field holds, so a name already there has to go first.
    Form().HiName->clear();
    QTest::keyClicks(Form().HiName, "Cleo");
    QTest::keyClicks(Form().HiEmail, "cleo@x.test");
    Save();

    const std::vector<char> after = ReadBytes(Store.File(5));
    // The size is asserted before the comparisons below, as a shorter file would let them read
    // past its end.
    ASSERT_EQ(after.size(), 13248u);
    const std::size_t level2 = offsetof(THighScoreTables, Level2);
    const std::size_t level3 = offsetof(THighScoreTables, Level3);
    // Offsets in the struct serve as offsets in the file, so the two comparisons cover the bytes
    // before Level2 and those from Level3 on.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + level2, after.begin()));
    EXPECT_TRUE(std::equal(before.begin() + level3, before.end(), after.begin() + level3));
    const THighScoreTables saved = FileTables(5);
    EXPECT_EQ(saved.Level2[2].Score, 300);
    EXPECT_EQ(saved.Level2[3].Score, 250);
    EXPECT_EQ(saved.Level2[3].Level, 3);
    EXPECT_EQ(FieldText(saved.Level2[3].Name), "Cleo");
    EXPECT_EQ(FieldText(saved.Level2[3].Email), "cleo@x.test");
    EXPECT_TRUE(Form().Panel2->isHidden());
    EXPECT_EQ(SettingsKey::Read("HiName"), "Cleo");
    EXPECT_EQ(SettingsKey::Read("HiEmail"), "cleo@x.test");
    EXPECT_EQ(Lines(*Form().ListBox1)[30], "4,\"Cleo\",3,250,\"2024-06-09\"");
    EXPECT_TRUE(Messages.empty());
}

// No file for 6 colours is written first. The empty tables count as zeros, so each of the four
// scores takes the first place.
TEST_F(HiScoreTest, AResultBeatingEveryTableEntersAllFour)
{
    Form().CheckHighScore({40, 10, 20, 30}, 4, 6);
    ASSERT_TRUE(Form().Panel2->isVisible());
    Save();
    const THighScoreTables saved = FileTables(6);
    EXPECT_EQ(saved.Total[0].Score, 40);
    EXPECT_EQ(saved.Level1[0].Score, 10);
    EXPECT_EQ(saved.Level2[0].Score, 20);
    EXPECT_EQ(saved.Level3[0].Score, 30);
    EXPECT_EQ(saved.Level3[0].Level, 4);
}

TEST_F(HiScoreTest, ANonQualifyingGameLeavesTheWindowHiddenButListsItsColourCount)
{
    THighScoreTables seven = WriteFullTables(Store, 7, 1000, {1000, 1000, 1000, 1000});
    std::strcpy(seven.Total[0].Name, "seven");
    Store.Write(seven, 7);
    // Another colour count is shown first, so that the 7 in the box can only come from
    // CheckHighScore.
    Form().ReadTables(3);
    Form().ShowTables(3);
    // A result has to beat the last place: 1000 against a table full of 1000 does not enter.
    Form().CheckHighScore({1000, 1000, 1000, 1000}, 2, 7);
    EXPECT_FALSE(Form().isVisible());
    EXPECT_TRUE(Form().Panel2->isHidden());
    EXPECT_EQ(Form().ComboBox1->currentText().toStdString(), "7");
    EXPECT_EQ(Lines(*Form().ListBox1)[1], "1,\"seven\",3,1000,\"0000-00-00\"");
}

// Empty rows score 0, and 0 does not beat 0. A single point in one of the four tables, here level
// 3, is enough to open the panel.
TEST_F(HiScoreTest, AGameWithNoPointsNeverQualifiesForEmptyTables)
{
    Form().CheckHighScore({0, 0, 0, 0}, 1, 3);
    EXPECT_FALSE(Form().isVisible());
    Form().CheckHighScore({0, 0, 0, 1}, 1, 3);
    EXPECT_TRUE(Form().Panel2->isVisible());
}

TEST_F(HiScoreTest, AnEmptyNameIsSavedAndShownEmpty)
{
    Form().CheckHighScore({77, 0, 0, 0}, 1, 4);
    // Both fields are cleared because the form may have filled them from the settings. A missing
    // name must not stop the save.
    Form().HiName->clear();
    Form().HiEmail->clear();
    Save();
    EXPECT_EQ(Lines(*Form().ListBox1)[1], "1,\"\",1,77,\"2024-06-09\"");
    const THighScoreTables saved = FileTables(4);
    EXPECT_EQ(FieldText(saved.Total[0].Name), "");
    EXPECT_EQ(FieldText(saved.Total[0].Email), "");
}

TEST_F(HiScoreTest, AfterASaveTheBoxIsBackOnTheGamesColourCount)
{
    THighScoreTables six = WriteFullTables(Store, 6, 0, {});
    std::strcpy(six.Total[0].Name, "six");
    six.Total[0].Score = 5;
    Store.Write(six, 6);
    Form().CheckHighScore({10, 0, 0, 0}, 1, 5);
    // Moves the box from 5 to 6 while the result for 5 still waits to be entered. The list follows
    // the box, but the save has to go to the game's own table.
    QTest::keyClick(Form().ComboBox1, Qt::Key_Down);
    ASSERT_EQ(Form().ComboBox1->currentText().toStdString(), "6");
    EXPECT_EQ(Lines(*Form().ListBox1)[1], "1,\"six\",3,5,\"0000-00-00\"");
    Form().HiName->setText(QStringLiteral("Eve"));
    Save();
    EXPECT_EQ(Form().ComboBox1->currentText().toStdString(), "5");
    EXPECT_EQ(Lines(*Form().ListBox1)[1], "1,\"Eve\",1,10,\"2024-06-09\"");
}

// The number picks the field, 0 for the name and 1 for the email address; the key is the one
// pressed in it.
class ReturnSaves : public HiScoreTest, public testing::WithParamInterface<std::pair<int, Qt::Key>> {};

TEST_P(ReturnSaves, InTheNameOrTheEmailAddressAndTheListShowsTheNewRow)
{
    Form().CheckHighScore({10, 0, 0, 0}, 1, 5);
    Form().HiName->setText(QStringLiteral("Eve"));
    QLineEdit* field = GetParam().first == 0 ? Form().HiName : Form().HiEmail;
    field->setFocus();
    QTest::keyClick(field, GetParam().second);
    EXPECT_TRUE(Form().Panel2->isHidden());
    EXPECT_EQ(FieldText(FileTables(5).Total[0].Name), "Eve");
    EXPECT_EQ(Lines(*Form().ListBox1)[1], "1,\"Eve\",1,10,\"2024-06-09\"");
}

INSTANTIATE_TEST_SUITE_P(Fields, ReturnSaves,
                         testing::Values(std::pair{0, Qt::Key_Return}, std::pair{1, Qt::Key_Return},
                                         std::pair{0, Qt::Key_Enter}));

// Key presses that type the text, one character each, whatever the keyboard.
void TypeText(QWidget* field, const QString& text)
{
    for (const QChar character : text) {
        // The key code is left unknown and the character travels in the event's text, which is
        // what a line edit inserts.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(field, &press);
    }
}

// A character the tables' single-byte text cannot hold is not taken, so that
// nothing turns into "?" in the tables or the settings.
TEST_F(HiScoreTest, TheFieldsTakeOnlyWhatWindows1252Holds)
{
    Form().CheckHighScore({10, 0, 0, 0}, 1, 5);
    // ë and € exist in Windows-1252, the Chinese and the Greek character do not, so four of the
    // six characters remain.
    const QString typed = QStringLiteral("Zo\u00EB \u591C\u20AC\u0394");
    for (QLineEdit* field : {Form().HiName, Form().HiEmail, Form().Edit1}) {
        field->clear();
        TypeText(field, typed);
        EXPECT_EQ(field->text(), QStringLiteral("Zo\u00EB \u20AC")) << field->objectName().toStdString();
    }
    Save();
    // In the file the text is single bytes again: ë is EB and € is 80.
    EXPECT_EQ(FieldText(FileTables(5).Total[0].Name), "Zo\xEB \x80");
    EXPECT_EQ(SettingsKey::Read("HiName"), "Zo\xEB \x80");
}

TEST_F(HiScoreTest, EscapeInTheNameHidesTheWindowAndThePanelStaysWithItsText)
{
    Form().CheckHighScore({10, 0, 0, 0}, 1, 5);
    Form().HiName->clear();
    QTest::keyClicks(Form().HiName, "Dag");
    QTest::keyClick(Form().HiName, Qt::Key_Escape);
    EXPECT_FALSE(Form().isVisible());
    // Escape hid the window, not the panel, so showing the window again brings back the unfinished
    // entry.
    Form().show();
    EXPECT_TRUE(Form().Panel2->isVisible());
    EXPECT_EQ(Form().HiName->text().toStdString(), "Dag");
}

TEST_F(HiScoreTest, EscapeAnywhereAndTheCloseButtonHideTheWindow)
{
    QWidget* const targets[] = {Form().ComboBox1, Form().ListBox1, Form().Edit1, &Form()};
    for (QWidget* target : targets) {
        // The target before has hidden the window, so it is shown anew for each one.
        Form().show();
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_FALSE(Form().isVisible()) << target->objectName().toStdString();
    }
    Form().show();
    QTest::mouseClick(Form().SpeedButton1, Qt::LeftButton);
    EXPECT_FALSE(Form().isVisible());
}

TEST_F(HiScoreTest, SyncHighScoresOpensTheSynchronisationPanel)
{
    Form().show();
    QTest::mouseClick(Form().SpeedButton2, Qt::LeftButton);
    EXPECT_TRUE(Form().Panel3->isVisible());
    EXPECT_TRUE(Form().Panel2->isHidden());
}

TEST_F(HiScoreTest, AFailedSaveShowsWhyAndKeepsTheOldFile)
{
    THighScoreTables five = WriteFullTables(Store, 5, 1000, {1000, 1000, 1000, 1000});
    // Only the last of the 20 places is open, so the result of 10 qualifies while the file still
    // has contents to lose.
    five.Total[19].Score = 0;
    Store.Write(five, 5);
    const std::vector<char> before = ReadBytes(Store.File(5));
    // A folder under the name of the temporary file makes the write fail before the real table
    // file is touched.
    std::filesystem::create_directory(Folder.Path() / "hi5.bkx.tmp");
    Form().CheckHighScore({10, 0, 0, 0}, 1, 5);
    Save();
    ASSERT_EQ(Messages.size(), 1u);
    // Searching from position 0 backwards matches only at the start of the message. The reason
    // after it is left open, as it depends on the system.
    EXPECT_EQ(Messages[0].rfind("Failed to save highscores to hi5.bkx.\nReason: ", 0), 0u) << Messages[0];
    EXPECT_EQ(ReadBytes(Store.File(5)), before);
}

// Another game holds the table's lock when Save is pressed: the window stays
// live, Save waits disabled, and what is typed meanwhile is not what is saved.
TEST_F(HiScoreTest, ASaveWaitsForAnotherGameWithTheWindowLiveAndSavesTheValuesOfTheClick)
{
    Form().CheckHighScore({40, 0, 0, 0}, 2, 5);
    Form().HiName->setText("Ann");
    Form().HiEmail->setText("ann@x.test");
    // Holds the lock from here until Release, so the save below has to wait.
    TOtherGame other(Folder.Path() / "hi5.bkx.lock");
    int ticks = 0;
    QTimer tick;
    // Counts only while the event loop runs, so a save that blocked the window would leave it near
    // 0.
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    Save();
    EXPECT_FALSE(Form().SpeedButton5->isEnabled());
    Form().HiName->setText("Bob");
    Form().HiEmail->setText("bob@x.test");
    // Return saves as the button does, but must not start a second save during the wait. Otherwise
    // the result would also stand in Total[1], which is checked below.
    QTest::keyClick(Form().HiName, Qt::Key_Return);
    QTest::qWait(300);
    // In 300 ms a 20 ms timer can fire about 15 times; asking for 5 leaves room for a slow
    // machine.
    EXPECT_GE(ticks, 5) << "the event loop ran while the save waited";
    EXPECT_FALSE(std::filesystem::exists(Store.File(5)));
    EXPECT_TRUE(Form().Panel2->isVisible());

    other.Release();
    // The button becoming enabled again marks the end of the save, so the file is read only after
    // this.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Form().SpeedButton5->isEnabled(); }, WaitGuard));
    const THighScoreTables saved = FileTables(5);
    EXPECT_EQ(FieldText(saved.Total[0].Name), "Ann");
    EXPECT_EQ(FieldText(saved.Total[0].Email), "ann@x.test");
    EXPECT_EQ(saved.Total[1].Score, 0) << "Return while Save waited saved again";
    EXPECT_EQ(SettingsKey::Read("HiName"), "Ann");
    EXPECT_TRUE(Form().Panel2->isHidden());
    EXPECT_EQ(Lines(*Form().ListBox1)[1], "1,\"Ann\",2,40,\"2024-06-09\"");
    EXPECT_TRUE(Messages.empty());
}

// A game that ended while the save waited keeps the panel open for its own entry.
TEST_F(HiScoreTest, AResultArrivingWhileASaveWaitsKeepsThePanelOpen)
{
    Form().CheckHighScore({40, 0, 0, 0}, 2, 5);
    TOtherGame other(Folder.Path() / "hi5.bkx.lock");
    Save();
    // The second result comes in while the first still waits for the lock. The first save must
    // write 40, the score of its click, and leave the panel open with 90 for a save of its own.
    Form().CheckHighScore({90, 0, 0, 0}, 3, 5);
    other.Release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Form().SpeedButton5->isEnabled(); }, WaitGuard));
    EXPECT_EQ(FileTables(5).Total[0].Score, 40);
    EXPECT_TRUE(Form().Panel2->isVisible());
    EXPECT_EQ(Form().Label4->text().toStdString(),
              "Highscore achieved! Total: 90\r\nLevel1: 0    Level2: 0    Level3: 0");
    // The lock is free now, so this save is done when the click returns. 90 goes in above the 40.
    Save();
    EXPECT_EQ(FileTables(5).Total[0].Score, 90);
    EXPECT_TRUE(Form().Panel2->isHidden());
}

TEST_F(HiScoreTest, ASaveWaitingOverFiveSecondsFailsAsBeforeAndKeepsThePanel)
{
    Form().CheckHighScore({40, 0, 0, 0}, 2, 5);
    // Never released within the test, so the save has to run out of time.
    const TOtherGame other(Folder.Path() / "hi5.bkx.lock");
    const auto start = std::chrono::steady_clock::now();
    Save();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Messages.empty(); }, WaitGuard));
    // Only the lower bound is checked: the save must not give up early. WaitGuard limits the other
    // side.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(Messages, (std::vector<std::string>{
                            "Failed to save highscores to hi5.bkx.\nReason: another game is still saving its high score"}));
    EXPECT_TRUE(Form().SpeedButton5->isEnabled());
    EXPECT_TRUE(Form().Panel2->isVisible());
    EXPECT_FALSE(std::filesystem::exists(Store.File(5)));
}

// The folder is made read-only; root writes there all the same, so a folder in
// the place of the temporary file blocks the write as well.
void MakeUnwritable(const std::filesystem::path& folder)
{
    // The folder has to be created while its parent can still be written to, so it comes before
    // the change of permissions.
    std::filesystem::create_directory(folder / "hi6.bkx.tmp");
    std::filesystem::permissions(folder, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
}

void MakeWritable(const std::filesystem::path& folder)
{
    // The reverse order of MakeUnwritable: the permission has to be back before the entry can be
    // removed.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    std::filesystem::remove(folder / "hi6.bkx.tmp");
}

TEST_F(HiScoreTest, ASaveThatCannotBeWrittenShowsOneBoxKeepsThePanelAndSavesOnceLater)
{
    Form().CheckHighScore({40, 10, 20, 30}, 4, 6);
    Form().HiName->setText("Ida");
    Form().HiEmail->setText("ida@example.org");
    MakeUnwritable(Folder.Path());
    Save();
    // Restored before the ASSERT, which could otherwise end the test with the folder still
    // read-only.
    MakeWritable(Folder.Path());
    ASSERT_EQ(Messages.size(), 1u) << "one box for the whole save";
    EXPECT_EQ(Messages[0].rfind("Failed to save highscores to hi6.bkx.\nReason: ", 0), 0u) << Messages[0];
    EXPECT_TRUE(Form().Panel2->isVisible());
    EXPECT_EQ(Form().HiName->text(), "Ida");
    EXPECT_EQ(Form().HiEmail->text(), "ida@example.org");
    EXPECT_EQ(Form().ListBox1->item(1)->text().toStdString().find("Ida"), std::string::npos)
        << "the list shows the file, not the failed entry";

    // The same result is saved again without a new game. Since the failed try left nothing behind,
    // 40 stands in the first place only and the second stays 0.
    Save();
    EXPECT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Form().Panel2->isHidden());
    const THighScoreTables saved = FileTables(6);
    EXPECT_EQ(FieldText(saved.Total[0].Name), "Ida");
    EXPECT_EQ(saved.Total[0].Score, 40);
    EXPECT_EQ(saved.Total[1].Score, 0) << "entered once";
    EXPECT_EQ(saved.Level1[0].Score, 10);
    EXPECT_EQ(saved.Level1[1].Score, 0);
    EXPECT_EQ(saved.Level3[0].Score, 30);
}

// Shows one row with very short texts, so that each column has ink near its left edge and is blank
// after it. The window must be really on screen before a test looks at it.
class HiScoreDrawTest : public HiScoreTest {
protected:
    HiScoreDrawTest()
    {
        std::strcpy(Record.Total[0].Name, "A");
        Record.Total[0].Level = 7;
        Record.Total[0].Score = 1;
        ShowRecord(5);
        Form().show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Form()));
    }

    // Renders the list anew for the picture, so it shows how the list would be drawn now, not what
    // is on the screen.
    QImage ListPicture() { return Form().ListBox1->viewport()->grab().toImage(); }
};

TEST_F(HiScoreDrawTest, FieldsStandAtTheHeaderSectionsOffsets)
{
    const QImage list = ListPicture();
    // Section widths of 20, 200, 20 and 60 put the left edges at 0, 20, 220, 240 and 300. The name
    // is one letter, so its column is blank from 40 on.
    EXPECT_TRUE(HasInk(list, 1, 0, 12));
    EXPECT_TRUE(HasInk(list, 1, 20, 32));
    EXPECT_FALSE(HasInk(list, 1, 40, 218));
    EXPECT_TRUE(HasInk(list, 1, 220, 232));
    EXPECT_TRUE(HasInk(list, 1, 240, 252));
    EXPECT_TRUE(HasInk(list, 1, 300, 312));
}

TEST_F(HiScoreDrawTest, DraggingASectionEdgeMovesTheLaterColumns)
{
    HeaderControl* header = Form().HeaderControl1;
    QWidget* edges = header->viewport();
    // The edge between the name and the level lies at 220. Taking it at 219 and letting go at 269
    // moves it by 50, so the level starts at 270 and the date, once at 300, at 350.
    SendMouse(edges, QEvent::MouseButtonPress, {219, 8}, Qt::LeftButton);
    SendMouse(edges, QEvent::MouseMove, {240, 8}, Qt::LeftButton);
    SendMouse(edges, QEvent::MouseMove, {269, 8}, Qt::LeftButton);
    SendMouse(edges, QEvent::MouseButtonRelease, {269, 8}, Qt::NoButton);
    ASSERT_EQ(header->SectionLeft(2), 270);
    const QImage list = ListPicture();
    EXPECT_TRUE(HasInk(list, 1, 20, 32));
    EXPECT_FALSE(HasInk(list, 1, 40, 268));
    EXPECT_TRUE(HasInk(list, 1, 270, 282));
    EXPECT_TRUE(HasInk(list, 1, 350, 362));
}

TEST_F(HiScoreDrawTest, TheShownListIsRedrawnWhenASectionIsResized)
{
    // Finishes the first painting before the drag, so that a changed picture can only come from a
    // repaint the drag caused.
    QApplication::processEvents();
    QWidget* edges = Form().HeaderControl1->viewport();
    SendMouse(edges, QEvent::MouseButtonPress, {219, 8}, Qt::LeftButton);
    SendMouse(edges, QEvent::MouseMove, {269, 8}, Qt::LeftButton);
    SendMouse(edges, QEvent::MouseButtonRelease, {269, 8}, Qt::NoButton);
    QApplication::processEvents();
    QWidget* viewport = Form().ListBox1->viewport();
    const QPoint origin = viewport->mapTo(&Form(), QPoint(0, 0));
    // Takes the pixels on the screen, because rendering the widget anew would look right even
    // without a repaint. The list's part is cut out by its place in the form.
    const QImage shown = Form().screen()->grabWindow(Form().winId()).toImage().copy(QRect(origin, viewport->size()));
    EXPECT_FALSE(HasInk(shown, 1, 40, 268));
    EXPECT_TRUE(HasInk(shown, 1, 270, 282));
}

TEST_F(HiScoreDrawTest, ASelectedLineTakesTheSelectionColours)
{
    QListWidget* list = Form().ListBox1;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(100, 16 * 2 + 8));
    const QImage picture = ListPicture();
    EXPECT_EQ(QColor(picture.pixel(200, 16 * 2 + 8)), list->palette().color(QPalette::Highlight));
    EXPECT_EQ(QColor(picture.pixel(200, 16 * 3 + 8)), list->palette().color(QPalette::Base));
}

TEST_F(HiScoreDrawTest, HeadingsAreBoldRowsPlain)
{
    std::strcpy(Record.Total[0].Name, "Highscores");
    ShowRecord(5);
    QApplication::processEvents();
    const QImage picture = ListPicture();
    const QRgb background = picture.pixel(picture.width() - 2, 16 * 3 + 8);
    // Counts the pixels that differ from the background in a strip 150 wide. From x 20 that ends
    // at 170, still inside the name column, so the level and score are not counted.
    auto inkOf = [&](int line, int left) {
        int ink = 0;
        for (int y = line * 16; y < line * 16 + 16; ++y)
            for (int x = left; x < left + 150; ++x)
                ink += picture.pixel(x, y) != background;
        return ink;
    };
    EXPECT_GT(inkOf(1, 20), 0);
    EXPECT_GT(inkOf(0, 0), inkOf(1, 20));
}

}
