/*
 * Drives the high-score window through its buttons while an HTTP peer plays the server, then
 * checks the requests, message boxes, settings and table files that result. The fixture stores the
 * peer's address as the server setting before any window exists, and makes the window at first use
 * so that a test can prepare files and settings beforehand. The later tests cover a transmission
 * started during another, the main window working during a wait, command lines that open the
 * upload panel, and the link to the tables on the web.
 */
#include "BuildSettings.h"
#include "highscores/HiScore.h"
#include "mainwindow/newMain.h"
#include "platform/SettingsKey.h"
#include "platform/UrlLink.h"
#include "rules/HighScoreTables.h"
#include "rules/TableStore.h"
#include "rules/Upload.h"
#include "support/Entries.h"
#include "support/Fixtures.h"
#include "support/HttpPeer.h"
#include "support/SkinFolder.h"
#include "support/TempFolder.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string Path = "/cgi-brenmoor/HighScore?";

std::vector<char> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The table file of the colour count in the folder with the example row at rank 1.
void WriteExampleTable(const std::filesystem::path& folder, int colourCount)
{
    // The rows besides the first keep their default values, which the tests expect on the wire as
    // EmptyRow.
    THighScoreTables tables{};
    THighScoreEntry& row = tables.Total[0];
    row = SampleEntry("Bo Ek", "none");
    // Set by hand, because the upload test expects exactly this number at the end of the first
    // request, spelled %2D%31%31%32%39%31%36%35%31%37.
    row.CheckValue = -112916517;
    TTableStore(folder).Write(tables, colourCount);
}

// The line a request for the row ends with, once the common part is known.
std::string RequestLine(const std::string& query)
{
    return "GET " + Path + query + " HTTP/1.1";
}

class Synchronisation : public testing::Test {
protected:
    // The members are built before this body runs, so the peer already has its address, while the
    // form, which comes later, finds it in the setting.
    Synchronisation() { SettingsKey::Write("HiServer", Peer.Address()); }
    ~Synchronisation() override { QSettings(QStringLiteral("Vantrel"), QStringLiteral("Blokkari")).clear(); }

    TForm3& Form()
    {
        // Made at the first call and kept, so settings and table files a test needs at the
        // window's creation must be written before it. The empty argument list stands for a plain
        // start.
        if (!FForm)
            FForm = std::make_unique<TForm3>(Services, Folder.Path(), std::vector<std::string>{});
        return *FForm;
    }

    // Shows the tables of the colour count, opens the panel and transmits.
    void Transmit(int colourCount, const QString& organisation)
    {
        Form().OpenTables(colourCount);
        QTest::mouseClick(Form().SpeedButton2, Qt::LeftButton);
        Form().Edit1->setText(organisation);
        // The click returns only when the transmission has ended, because the window keeps
        // handling events while it waits. That is why the tests can count requests and messages
        // directly after this call.
        QTest::mouseClick(Form().SpeedButton3, Qt::LeftButton);
    }

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (const THttpPeer::TRequest& request : Peer.Requests)
            lines.push_back(request.Line);
        return lines;
    }

    TempCurrentFolder Folder;
    TTestServices Services;
    THttpPeer Peer;

private:
    // Declared last and therefore destroyed first, while the folder, services and peer it works
    // with still exist.
    std::unique_ptr<TForm3> FForm;
};

// A default entry as it is sent: eight numbers of 0, each written %30, then the name Missing, the
// placeholder e-mail and the check value of an entry nobody has filled in.
const std::string EmptyRow = "%30?%30?%30?%30?%30?%30?%30?%30?Missing?" + EncodeUpload(BuildSettings::PlaceholderEmail)
    + "?" + EncodeUpload(std::to_string(THighScoreEntry{}.CheckValue));

TEST_F(Synchronisation, TransmitSendsTheTwentyRowsOfTheOverallTableInOrder)
{
    WriteExampleTable(Folder.Path(), 5);
    Transmit(5, QStringLiteral("Chess Club"));
    ASSERT_EQ(Peer.Requests.size(), 20u);
    // The percent codes spell the digits 1999, 5, 31, 14, 5, 9, 1234 and 2. The name follows with
    // its space as %20, then the e-mail and the check value with its minus as %2D. The colour
    // count in front is not encoded.
    EXPECT_EQ(Peer.Requests[0].Line,
              RequestLine("5?Chess%20Club?%31%39%39%39?%35?%33%31?%31%34?%35?%39?%31%32%33%34?%32?Bo%20Ek?none?"
                          "%2D%31%31%32%39%31%36%35%31%37"));
    for (std::size_t i = 1; i < 20; ++i)
        EXPECT_EQ(Peer.Requests[i].Line, RequestLine("5?Chess%20Club?" + EmptyRow)) << i;
    EXPECT_FALSE(Form().Panel3->isVisible());
    EXPECT_TRUE(Services.Messages.empty()) << "no message on success";
    EXPECT_EQ(SettingsKey::Read("HiOrganisation"), "Chess Club");
}

struct TOrganisationCase {
    QString Typed;
    int ColourCount;
    std::string Sent;
};

class Organisations : public Synchronisation, public testing::WithParamInterface<TOrganisationCase> {};

TEST_P(Organisations, AreSentEncodedAfterTheColourCountAndStoredAsTyped)
{
    // A value from before makes the empty case meaningful: the request says Unknown, yet the
    // setting must end up empty and not keep the old text.
    SettingsKey::Write("HiOrganisation", "before");
    Transmit(GetParam().ColourCount, GetParam().Typed);
    ASSERT_EQ(Peer.Requests.size(), 20u);
    // No table file was written for this colour count, so even the first row is an empty one.
    EXPECT_EQ(Peer.Requests[0].Line, RequestLine(GetParam().Sent + "?" + EmptyRow));
    // The text is kept in Latin-1, one byte per character: the é of Café is the byte E9 here and
    // %E9 in the request.
    EXPECT_EQ(SettingsKey::Read("HiOrganisation"), GetParam().Typed.toLatin1().toStdString());
}

INSTANTIATE_TEST_SUITE_P(Texts, Organisations,
                         testing::Values(TOrganisationCase{QString(), 4, "4?Unknown"},
                                         TOrganisationCase{QStringLiteral("Chess Club"), 3, "3?Chess%20Club"},
                                         TOrganisationCase{QStringLiteral("Café"), 7, "7?Caf%E9"},
                                         TOrganisationCase{QStringLiteral("Go"), 10, "10?Go"}));

TEST_F(Synchronisation, EveryRequestAsksForNoCachedAnswer)
{
    Transmit(3, QStringLiteral("x"));
    ASSERT_EQ(Peer.Requests.size(), 20u);
    for (const THttpPeer::TRequest& request : Peer.Requests)
        EXPECT_NE(std::find(request.Headers.begin(), request.Headers.end(), "Pragma: no-cache"), request.Headers.end());
}

struct TFailedCase {
    THttpPeer::TAnswer Answer;
    bool Refused;
    const char* Reason;
};

class FailedTransmit : public Synchronisation, public testing::WithParamInterface<TFailedCase> {};

TEST_P(FailedTransmit, ShowsOneBoxPerEntryAndLeavesTheTableAsItWas)
{
    WriteExampleTable(Folder.Path(), 6);
    const std::vector<char> before = ReadBytes("hi6.bkx");
    Peer.SetAnswer(GetParam().Answer);
    // Must come before the form is first used, as the fixture's setting would otherwise still lead
    // to the peer. With this address no request reaches the peer, hence the expected count of 0.
    if (GetParam().Refused)
        SettingsKey::Write("HiServer", RefusingAddress());
    Form().OpenTables(6);
    // Item 1 is the row of rank 1, the one the example table fills, so a list refreshed with other
    // data would differ from this text.
    const std::string shown = Form().ListBox1->item(1)->text().toStdString();
    Transmit(6, QStringLiteral("Club"));
    // One failed entry does not stop the rest: all 20 are tried, and each gives its own box.
    EXPECT_EQ(Services.Messages,
              std::vector<std::string>(20, std::string("Failed to update highscore.\nReason: ") + GetParam().Reason));
    EXPECT_EQ(Peer.Requests.size(), GetParam().Refused ? 0u : 20u);
    EXPECT_EQ(ReadBytes("hi6.bkx"), before);
    EXPECT_EQ(Form().ListBox1->item(1)->text().toStdString(), shown);
}

INSTANTIATE_TEST_SUITE_P(Failures, FailedTransmit,
                         testing::Values(TFailedCase{THttpPeer::paServerError, false, "Internal Server Error"},
                                         TFailedCase{THttpPeer::paOk, true, "Connection refused"}));

TEST_F(Synchronisation, CancelStoresTheEditedOrganisationAndSendsNothing)
{
    Form().show();
    QTest::mouseClick(Form().SpeedButton2, Qt::LeftButton);
    Form().Edit1->setText(QStringLiteral("Night Owls"));
    QTest::mouseClick(Form().SpeedButton4, Qt::LeftButton);
    EXPECT_FALSE(Form().Panel3->isVisible());
    EXPECT_EQ(SettingsKey::Read("HiOrganisation"), "Night Owls");
    // Lets a request that was merely queued reach the peer before the check that there is none.
    QApplication::processEvents();
    EXPECT_TRUE(Peer.Requests.empty());
}

TEST_F(Synchronisation, ASecondTransmitDuringATransmissionFailsAtOnceForEachEntry)
{
    Peer.SetAnswer(THttpPeer::paDelayed);
    Peer.SetDelay(100);
    // The handler runs while the first request is unanswered and starts the second transmission
    // from inside it. From the second request on it only switches to plain answers; without that
    // condition each request would start one more transmission.
    Peer.OnRequest = [this](const THttpPeer::TRequest&) {
        if (Peer.Requests.size() > 1)
            return Peer.SetAnswer(THttpPeer::paOk);
        QTest::mouseClick(Form().SpeedButton2, Qt::LeftButton);
        QTest::mouseClick(Form().SpeedButton3, Qt::LeftButton);
    };
    Transmit(3, QStringLiteral("Club"));
    // The 20 messages come from the inner transmission, whose entries fail without being sent. The
    // 20 requests counted below all belong to the outer one, which goes on undisturbed.
    EXPECT_EQ(Services.Messages, std::vector<std::string>(20, "Failed to update highscore.\nReason: Another request to "
                                                              "the high-score server is still waiting for its answer"));
    EXPECT_EQ(Peer.Requests.size(), 20u);
}

// Counts the paint events a window receives.
class PaintCounter : public QObject {
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        Paints += event->type() == QEvent::Paint;
        // False passes the event on, so the window still paints what is counted here.
        return false;
    }
};

TEST_F(Synchronisation, DuringAnAnswerTheMainWindowRepaintsAndTakesAKey)
{
    TSkinFolder("default")
        .Picture("bg.bmp", Solid(300, 200, Qt::darkGray))
        .Picture("squares.bmp", SolidStrip({Qt::white, Qt::red, Qt::green, Qt::blue}, 10, 10))
        .Picture("Grid.bmp", Solid(200, 140, Qt::black))
        .Description("[squares]\nSQUARES=3\n[images]\nGrid=50,20\n");
    SettingsKey::Write("SelectedSkin", "default");
    TForm4 window(Services, CurrentFolders());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PaintCounter counter;
    window.installEventFilter(&counter);
    const std::uint8_t before = window.Board().Cell(4, 4);
    // The start value 0 can never match the expected colour, which lies between 1 and 3, so the
    // test also fails if the timer does not fire during the wait.
    std::uint8_t during = 0;
    Peer.SetAnswer(THttpPeer::paDelayed);
    Peer.SetDelay(200);
    Peer.OnRequest = [&](const THttpPeer::TRequest&) {
        if (Peer.Requests.size() > 1)
            return Peer.SetAnswer(THttpPeer::paOk);
        // The repaint and the key press are only queued here. They take effect only if the
        // transmission handles events while it waits for the answer.
        window.update();
        // The event queue takes ownership of a posted event and deletes it, so it has to be
        // allocated with new.
        QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
        // Reads the cell after 100 ms, halfway through the peer's delay of 200 ms, so the key must
        // have worked before the answer came.
        QTimer::singleShot(100, [&] { during = window.Board().Cell(4, 4); });
    };
    Transmit(3, QStringLiteral("Club"));
    // With three colours the space key turns 1 into 2, 2 into 3 and 3 back into 1.
    EXPECT_EQ(during, before % 3 + 1) << "the space key cycled the colours while the answer was out";
    EXPECT_GT(counter.Paints, 0);
    EXPECT_EQ(Peer.Requests.size(), 20u);
}

struct TUploadStartCase {
    std::vector<std::string> Arguments;
    int TableShown;
    QString Selected;
};

class UploadStart : public Synchronisation, public testing::WithParamInterface<TUploadStartCase> {};

TEST_P(UploadStart, OpensTheWindowOnTheGamesOwnTableWithThePanelAndSendsNothing)
{
    // The row exists only in the game's own folder. Seeing it below proves that the path of the
    // argument merely picks the colour count and is not opened itself.
    WriteExampleTable(Folder.Path(), GetParam().TableShown);
    TForm3 form(Services, Folder.Path(), GetParam().Arguments);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.Panel3->isVisible());
    EXPECT_EQ(form.ComboBox1->currentText(), GetParam().Selected);
    EXPECT_EQ(form.ListBox1->item(1)->text().toStdString(), "1,\"Bo Ek\",2,1234,\"1999-05-31\"");
    QApplication::processEvents();
    EXPECT_TRUE(Peer.Requests.empty());
}

// The colour count comes from the file name. A single character counts as its distance from '0',
// so X gives 88 - 48 = 40; that table is opened like the others, but the combo box has no such
// entry and its text stays empty.
INSTANTIATE_TEST_SUITE_P(CommandLines, UploadStart,
                         testing::Values(TUploadStartCase{{"UL", "/home/ann/tables/hi4.bkx"}, 4, "4"},
                                         TUploadStartCase{{"UL", "/media/usb/hi10.bkx"}, 10, "10"},
                                         TUploadStartCase{{"UL", "/tmp/hiX.bkx"}, 'X' - '0', QString()}));

TEST_F(Synchronisation, OtherCommandLinesStartPlainly)
{
    // In turn: the switch in lower case, no path, one path too many, and a name that is not a
    // table's.
    const std::vector<std::vector<std::string>> ignored = {
        {"ul", "/home/ann/hi4.bkx"}, {"UL"}, {"UL", "/home/ann/hi4.bkx", "/home/ann/hi5.bkx"}, {"UL", "a.bk"}};
    for (const std::vector<std::string>& arguments : ignored) {
        TForm3 form(Services, Folder.Path(), arguments);
        EXPECT_FALSE(form.isVisible()) << arguments.size();
        // The form itself is not shown, so isVisible would be false for its panel in any case.
        // isHidden tells whether the panel was opened.
        EXPECT_TRUE(form.Panel3->isHidden());
    }
}

TEST_F(Synchronisation, TheTablesLinkGoesToTheServerOfTheSetting)
{
    Form().OpenTables(8);
    QTest::mouseClick(Form().ViewHighscore, Qt::LeftButton);
    // The same window serves both clicks, so the server must be read again after the setting
    // changes. A text that cannot be a host name makes the link fall back on the built-in server.
    SettingsKey::Write("HiServer", "not a host/");
    Form().OpenTables(8);
    QTest::mouseClick(Form().ViewHighscore, Qt::LeftButton);
    EXPECT_EQ(Services.OpenedUrls, (std::vector<std::string>{"http://" + Peer.Address() + Path + "8",
                                                             std::string("http://") + BuildSettings::ServerHost
                                                                 + Path + "8"}));
}

}
