/*
 * Seeds a database, starts one test server and one headless browser on it, and checks pages as
 * they are laid out rather than as HTML text. SetUpTestSuite inserts the bulk of the games
 * directly and sends the rest as real uploads, so names full of markup arrive the way a game would
 * send them. The tests load pages through Shown, which takes a TLayout from the browser and
 * applies the common checks before the test looks at what is special to its page. The expected row
 * counts follow from the seed data, so the two must be changed together.
 */
#include "rules/HighScoreTables.h"
#include "rules/Upload.h"
#include "server/Database.h"
#include "server/Protocol.h"
#include "server/SiteAddress.h"
#include "support/DevTools.h"
#include "support/Entries.h"
#include "support/HttpConnection.h"
#include "support/TempFolder.h"
#include "support/TestServer.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

// The site in a real browser: headless Chromium, driven through its DevTools,
// loads each kind of page from the test server at a desktop's width and a
// phone's, and the browser itself measures what it laid out. Screenshots of
// every page go to BLOKKARI_SCREENSHOTS.

namespace {

using nlohmann::json;

// Names that are markup: put out unescaped, the first would run and change the title, and the
// second would add an image whose failed load does the same. The script count, the picture count
// and the title check would each notice.
const std::string ScriptName = "<script>document.title='ran'</script>";
const std::string PictureName = "<img src=x onerror=\"document.title='ran'\">";
const std::string BoldOrganisation = "<b>Bold</b>";
// One unbroken word each, with no space to wrap at: a page that cannot break inside a word grows
// wider than the window and fails the scroll width check in Shown.
const std::string LongName(89, 'W');
const std::string LongOrganisation(300, 'Q');
// The games of five colours put straight into the database, beside those uploaded.
constexpr int StoredGames = 120;

TScoreRow StoredGame(const std::string& name, int score, const std::string& organisation)
{
    TScoreRow row;
    row.ColourCount = 5;
    row.Organisation = organisation;
    row.Name = name;
    row.Email = name + "@example.org";
    row.Score = score;
    row.Level = 3;
    row.Year = 2024;
    row.Month = 3;
    row.Day = 1;
    row.Hour = 12;
    return row;
}

// Puts in 121 rows: scores 1000 to 1119 for the 120 players and 2500 for the long name, which
// lifts it above all of them and so onto the first page of its table.
void Fill(const TDatabaseAddress& address)
{
    std::vector<TScoreRow> rows;
    for (int i = 0; i < StoredGames; ++i)
        rows.push_back(StoredGame("Player " + std::to_string(i), 1000 + i, "Chess Club"));
    rows.push_back(StoredGame(LongName, 2500, LongOrganisation));
    OpenDatabase(address)->AddAll(rows);
}

// Sends one signed game as an upload request over HTTP. ASSERT_EQ leaves the function it stands in
// with a plain return, so this helper has to return void.
void Upload(unsigned short port, const std::string& name, int score, int colourCount, const std::string& organisation)
{
    const THighScoreEntry row = SignedEntry(name, "mail@example.org", score, 2, {2024, 2, 29, 7}, colourCount);
    const std::string target = UploadCommonPart(std::string(ScriptPath) + "?", std::to_string(colourCount), organisation)
        + UploadEntryPart(row, "");
    const THttpAnswer answer = HttpGet(port, target);
    ASSERT_EQ(answer.Status, 200) << answer.Reason;
}

// What the browser measured of the page it laid out.
struct TLayout {
    int Rows = 0;
    int ScrollWidth = 0;
    int ViewportWidth = 0;
    std::string Title;
    int Scripts = 0;
    int Pictures = 0;
    // True once the first image has loaded with a width of its own. A broken image can also count
    // as complete, but its natural width is 0.
    bool LogoShown = false;
    std::string Background;
    std::vector<std::string> Names;
    std::vector<std::string> Headings;
};

// Collects everything in a single script call, so all values describe the same moment of the page.
TLayout Measured(TBrowser& browser)
{
    const json layout = browser.Evaluate(R"(({
        rows: document.querySelectorAll('tbody tr').length,
        scrollWidth: document.documentElement.scrollWidth,
        viewportWidth: window.innerWidth,
        title: document.title,
        scripts: document.querySelectorAll('script').length,
        pictures: document.images.length,
        logoShown: document.images.length > 0 && document.images[0].complete && document.images[0].naturalWidth > 0,
        background: getComputedStyle(document.body).backgroundColor,
        names: [...document.querySelectorAll('td.name')].map(cell => cell.textContent),
        headings: [...document.querySelectorAll('h2')].map(heading => heading.textContent)
    }))");
    // Fills TLayout by position, not by key: a field added or moved there has to be added or moved
    // here too, or two values of the same type change places unnoticed.
    return {layout["rows"],       layout["scrollWidth"], layout["viewportWidth"], layout["title"],
            layout["scripts"],    layout["pictures"],    layout["logoShown"],     layout["background"],
            layout["names"],      layout["headings"]};
}

bool Holds(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// One server and one browser for every page: starting Chromium takes a while.
class SiteInBrowser : public testing::Test {
protected:
    // The order matters: the folder comes before the database file in it, Fill runs before the
    // server starts on that file, and the uploads need the server's port.
    static void SetUpTestSuite()
    {
        Folder = std::make_unique<TempFolder>();
        TServerSettings settings;
        settings.Database.File = (Folder->Path() / "scores.sqlite").string();
        Fill(settings.Database);
        Server = std::make_unique<TTestServer>(settings);
        Upload(Server->Port(), "Ann", 5000, 5, "Chess Club");
        Upload(Server->Port(), ScriptName, 4000, 5, "Chess Club");
        Upload(Server->Port(), PictureName, 3000, 5, BoldOrganisation);
        // These score 300, 700 and 1000. With the 5000 above, Ann has four games, each in the
        // table of another colour count.
        for (const int colourCount : {3, 7, 10})
            Upload(Server->Port(), "Ann", 100 * colourCount, colourCount, "Chess Club");
        Browser = std::make_unique<TBrowser>(Folder->Path());
    }

    // Takes down in reverse: the browser and the server were both given paths inside the folder,
    // so it goes last.
    static void TearDownTestSuite()
    {
        Browser.reset();
        Server.reset();
        Folder.reset();
    }

    // With an empty target this gives the bare scheme and address, which the paging test uses to
    // cut a link down to its path.
    static std::string Url(const std::string& target) { return "http://" + Server->Address() + target; }

    // Loads the page, checks what holds for every page at every width, takes
    // its picture, and hands over what the browser measured.
    static TLayout Shown(const std::string& target, int width, const std::string& picture)
    {
        Browser->Load(Url(target), width);
        const TLayout layout = Measured(*Browser);
        // The text after the check is evaluated only when the check fails, so front() is not
        // reached on an empty list.
        EXPECT_TRUE(Browser->Errors().empty()) << target << " at " << width << " px: " << Browser->Errors().front();
        EXPECT_EQ(layout.ViewportWidth, width) << target << ": laid out at the window's width";
        EXPECT_LE(layout.ScrollWidth, layout.ViewportWidth) << target << " overflows " << width << " px";
        EXPECT_EQ(layout.Scripts, 0) << target;
        EXPECT_EQ(layout.Pictures, 1) << target << ": the logo alone, no picture from an upload";
        EXPECT_TRUE(layout.LogoShown) << target;
        EXPECT_EQ(layout.Background, "rgb(14, 28, 54)") << target << ": the stylesheet applies";
        // The width is part of the file name, as in home-1280.png and home-390.png, which keeps
        // the two pictures of a page apart.
        Browser->Screenshot(std::filesystem::path(BLOKKARI_SCREENSHOTS) / (picture + "-" + std::to_string(width) + ".png"));
        return layout;
    }

    static std::unique_ptr<TempFolder> Folder;
    static std::unique_ptr<TTestServer> Server;
    static std::unique_ptr<TBrowser> Browser;
};

std::unique_ptr<TempFolder> SiteInBrowser::Folder;
std::unique_ptr<TTestServer> SiteInBrowser::Server;
std::unique_ptr<TBrowser> SiteInBrowser::Browser;

constexpr int Widths[] = {1280, 390};

struct TPageCase {
    const char* Picture;
    std::string Target;
    std::string Title;
    // Body rows of all tables on the page added together.
    int Rows;
};

// Uses the string constants above, which are initialised first because they are defined earlier in
// this file. The table of five colours has 124 games but shows 100 to a page. Only PictureName was
// uploaded for BoldOrganisation, and only LongName belongs to LongOrganisation.
const TPageCase PageCases[] = {
    // The top ten of five colours and one game of three, seven and ten, and the 20 latest.
    {"home", "/", "Blokkari high scores", 10 + 3 + 20},
    {"table", std::string(ScriptPath) + "?5", "Blokkari high scores: 5 colours, all organisations", 100},
    {"organisation", "/organisations/" + PercentEncoded(BoldOrganisation), "Blokkari high scores: " + BoldOrganisation,
     1},
    {"long-organisation", "/organisations/" + PercentEncoded(LongOrganisation),
     "Blokkari high scores: " + LongOrganisation, 1},
    {"player", "/players/Ann", "Blokkari high scores: player Ann", 4},
};

TEST_F(SiteInBrowser, ShowsEveryPageWholeAtADesktopsAndAPhonesWidth)
{
    for (const TPageCase& page : PageCases)
        for (const int width : Widths) {
            const TLayout layout = Shown(page.Target, width, page.Picture);
            EXPECT_EQ(layout.Title, page.Title) << "no script changed the title";
            EXPECT_EQ(layout.Rows, page.Rows) << page.Target << " at " << width << " px";
        }
}

TEST_F(SiteInBrowser, ShowsTheNamesFromUploadsAsText)
{
    for (const int width : Widths) {
        const TLayout table = Shown(std::string(ScriptPath) + "?5", width, "table");
        // The names were read with textContent, after parsing, so equality with the raw name means
        // the tags were escaped in the HTML and came back as plain characters.
        EXPECT_TRUE(Holds(table.Names, ScriptName));
        EXPECT_TRUE(Holds(table.Names, PictureName));
        EXPECT_TRUE(Holds(table.Names, LongName));
        const TLayout organisation = Shown("/organisations/" + PercentEncoded(BoldOrganisation), width, "organisation");
        EXPECT_TRUE(Holds(organisation.Headings, BoldOrganisation)) << "the heading shows the tags as text";
        // Counts real elements: had an upload been taken as markup, a b element or an img with an
        // onerror attribute would stand in the document.
        EXPECT_EQ(Browser->Evaluate("document.querySelectorAll('b, img[onerror]').length"), 0);
    }
    const std::vector<std::string> log = Server->LogLines();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find(" GET /cgi-brenmoor/HighScore?5 200 ") != std::string::npos;
    })) << "the browser's requests reached the server";
}

TEST_F(SiteInBrowser, PagesThroughATableAndBackToItsStart)
{
    // The 120 stored games, the long name and three uploads make 124, so the second page holds 24
    // rows and starts at rank 101.
    const int games = StoredGames + 1 + 3;
    for (const int width : Widths) {
        Shown(std::string(ScriptPath) + "?5", width, "table");
        // The href property is the absolute address, and the fallback turns a missing link into a
        // JSON null that the next check can report.
        const json next = Browser->Evaluate("document.querySelector('a[rel=next]')?.href ?? null");
        ASSERT_TRUE(next.is_string()) << "the first page links the next";
        // Shown puts the server's address in front by itself, so it is cut off the link here.
        const TLayout second = Shown(next.get<std::string>().substr(Url("").size()), width, "table-next");
        EXPECT_EQ(second.Rows, games - 100);
        EXPECT_EQ(Browser->Evaluate("document.querySelector('td.rank').textContent"), "101");
        EXPECT_EQ(Browser->Evaluate("document.querySelector('a[rel=next]')"), nullptr) << "the last page";
        const json first = Browser->Evaluate("document.querySelector('a[rel=first]')?.href ?? null");
        ASSERT_TRUE(first.is_string());
        EXPECT_EQ(first.get<std::string>(), Url("/tables/5"));
    }
}

TEST_F(SiteInBrowser, ShowsTheTablesSideBySideOnADesktopAndStackedOnAPhone)
{
    // Distance of each card's upper edge from the top of the window: equal values mean one row,
    // growing values a stack.
    const char* const cardTops = "[...document.querySelectorAll('.card')].map(card => card.getBoundingClientRect().top)";
    Shown("/", 1280, "home");
    const std::vector<double> desktop = Browser->Evaluate(cardTops);
    // An ASSERT, since the next line indexes into the list.
    ASSERT_EQ(desktop.size(), 8u);
    EXPECT_EQ(desktop[0], desktop[3]) << "four tables in a row";
    Shown("/", 390, "home");
    const std::vector<double> phone = Browser->Evaluate(cardTops);
    ASSERT_EQ(phone.size(), 8u);
    for (std::size_t i = 1; i < phone.size(); ++i)
        EXPECT_GT(phone[i], phone[i - 1]) << "one table under the other";
}

}
