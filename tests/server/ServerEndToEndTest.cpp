/*
 * Runs the game's own window against a live server: rows written to a table file are opened by
 * TForm3, sent by simulated clicks and read back from the server's page. The EndToEnd fixture
 * starts the server and writes its address to the game's settings before a form is made, which is
 * how the form finds it. The tests write the table first, then open it in the form, transmit and
 * compare. TTestServices collects the messages and opened links, so that the tests can check them.
 */
#include "highscores/HiScore.h"
#include "platform/SettingsKey.h"
#include "platform/UrlLink.h"
#include "rules/HighScoreTables.h"
#include "rules/TableStore.h"
#include "server/Protocol.h"
#include "support/Entries.h"
#include "support/HttpConnection.h"
#include "support/TempFolder.h"
#include "support/TestServer.h"
#include "support/TestServices.h"

#include <QFrame>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

// The game's high-score window, pointed at the server with the HiServer
// setting, transmits its table through its widgets; the server's page then
// lists the rows.

namespace {

// Signs the row for the colour count of the table it goes into. A score changed afterwards no
// longer fits the check value, which the second test uses to get a refusal.
void SetRow(THighScoreEntry& row, const char* name, const char* email, int score, int level, int day, int colourCount)
{
    row = SignedEntry(name, email, score, level, {2024, 5, day, 18, 45, 30}, colourCount);
}

class EndToEnd : public testing::Test {
protected:
    EndToEnd()
    {
        Settings.Database.File = (Database.Path() / "scores.sqlite").string();
        Server = std::make_unique<TTestServer>(Settings);
        SettingsKey::Write("HiServer", Server->Address());
    }
    // Empties the game's settings as a whole, not just HiServer, so that the address of a server
    // that is gone does not stay behind.
    ~EndToEnd() override { QSettings(QStringLiteral("Vantrel"), QStringLiteral("Blokkari")).clear(); }

    // The synchronisation panel opened, the organisation typed, Transmit pressed.
    void Transmit(TForm3& form, const QString& organisation)
    {
        QTest::mouseClick(form.SpeedButton2, Qt::LeftButton);
        ASSERT_TRUE(form.Panel3->isVisible());
        form.Edit1->setText(organisation);
        // The tests look at the messages and the page right after this, so the uploads must be
        // over when the click returns.
        QTest::mouseClick(form.SpeedButton3, Qt::LeftButton);
    }

    TempCurrentFolder Folder;
    TempFolder Database;
    TTestServices Services;
    TServerSettings Settings;
    // Declared last and so destroyed first, before the folder that holds its database.
    std::unique_ptr<TTestServer> Server;
};

TEST_F(EndToEnd, TheHighScoreWindowTransmitsItsTableAndThePageListsItsRows)
{
    // Starts from zeroed tables, so the rows not set below are empty.
    THighScoreTables tables{};
    SetRow(tables.Total[0], "Bo Ek", "bo@example.org", 4321, 5, 20, 6);
    // The byte 0xC5 is Å in Latin-1. The page must give it in UTF-8, which is C3 85 in the link.
    SetRow(tables.Total[1], "\xc5sa <Lund>", "", 2100, 3, 21, 6);
    // A row without a name is still stored, and the page lists it as Missing.
    SetRow(tables.Total[2], "", "anon@example.org", 900, 1, 22, 6);
    TTableStore(Folder.Path()).Write(tables, 6);

    TForm3 form(Services, Folder.Path(), {});
    form.OpenTables(6);
    Transmit(form, QStringLiteral("Caf\u00e9 Club"));
    EXPECT_TRUE(Services.Messages.empty()) << Services.Messages.front();
    EXPECT_FALSE(form.Panel3->isVisible());

    const THttpAnswer page = HttpGet(Server->Port(), std::string(ScriptPath) + "?6");
    ASSERT_EQ(page.Status, 200);
    const std::string& html = page.Body;
    // The row was signed with the time 18:45:30; the page leaves out the seconds.
    const std::size_t first = html.find("<td class=\"num rank\">1</td><td class=\"name\"><a href=\"/players/Bo%20Ek\">Bo Ek</a>"
                                        "</td><td class=\"num score\">4321</td><td class=\"num level\">5</td>"
                                        "<td class=\"date\">2024-05-20 18:45</td>");
    // One name is escaped in two ways: percent escapes in the link, HTML entities in the text.
    const std::size_t second = html.find("<td class=\"num rank\">2</td><td class=\"name\"><a href=\"/players/%C3%85sa%20%3CLund%3E\">"
                                         "Åsa &lt;Lund&gt;</a></td><td class=\"num score\">2100</td>");
    const std::size_t third = html.find("<td class=\"num rank\">3</td><td class=\"name\"><a href=\"/players/Missing\">Missing</a>"
                                        "</td><td class=\"num score\">900</td>");
    EXPECT_NE(first, std::string::npos) << html;
    EXPECT_NE(second, std::string::npos) << html;
    EXPECT_NE(third, std::string::npos) << html;
    EXPECT_EQ(html.find("<td class=\"num rank\">4</td>"), std::string::npos) << "the 17 unfilled rows are not stored";
    EXPECT_NE(html.find("<a href=\"/organisations/Caf%C3%A9%20Club\">Café Club</a>"), std::string::npos);
    EXPECT_EQ(html.find("example"), std::string::npos) << "no e-mail address, nor the placeholder";

    const std::vector<std::string> log = Server->LogLines();
    EXPECT_EQ(log.size(), 21u) << "20 uploads and the page";
    for (const std::string& line : log)
        EXPECT_EQ(line.find("example"), std::string::npos) << line;

    // Transmit sends the whole table every time: no row twice.
    Transmit(form, QStringLiteral("Caf\u00e9 Club"));
    EXPECT_TRUE(Services.Messages.empty());
    const std::string again = HttpGet(Server->Port(), std::string(ScriptPath) + "?6").Body;
    EXPECT_EQ(again.find("<td class=\"num rank\">4</td>"), std::string::npos);

    // The window's link opens the same page.
    QTest::mouseClick(form.ViewHighscore, Qt::LeftButton);
    ASSERT_EQ(Services.OpenedUrls.size(), 1u);
    const std::string prefix = "http://" + Server->Address();
    // Searching backwards from position 0 is a test for a prefix: it gives 0 only if the address
    // begins with it.
    ASSERT_EQ(Services.OpenedUrls[0].rfind(prefix, 0), 0u) << Services.OpenedUrls[0];
    // Nothing is uploaded between the two requests, so equal bodies mean that the link leads to
    // the same page.
    EXPECT_EQ(HttpGet(Server->Port(), Services.OpenedUrls[0].substr(prefix.size())).Body, again);
}

TEST_F(EndToEnd, ARefusedRowShowsTheServersReasonInTheGamesBox)
{
    THighScoreTables tables{};
    SetRow(tables.Total[0], "Bo Ek", "bo@example.org", 4321, 5, 20, 4);
    tables.Total[0].Score = 9999;  // the check value no longer fits
    TTableStore(Folder.Path()).Write(tables, 4);
    TForm3 form(Services, Folder.Path(), {});
    form.OpenTables(4);
    Transmit(form, QStringLiteral("Club"));
    // One message for the whole transmission, although Transmit covers a table of 20 rows.
    ASSERT_EQ(Services.Messages.size(), 1u);
    EXPECT_EQ(Services.Messages[0], "Failed to update highscore.\nReason: Bad check value");
}

}
