#include "rules/HighScoreTables.h"
#include "rules/Upload.h"
#include "server/Protocol.h"
#include "support/ChildProcess.h"
#include "support/Entries.h"
#include "support/HttpConnection.h"
#include "support/TempFolder.h"
#include "support/TestServer.h"

#include <chrono>
#include <gtest/gtest.h>
#include <unistd.h>

// A table's page in a real browser: headless Chromium loads it from the test
// server and dumps the document it built.

namespace {

void Upload(unsigned short port, const char* name, int score, const std::string& organisation)
{
    const THighScoreEntry row = SignedEntry(name, "mail@example.org", score, 2, {2024, 2, 29, 7}, 5);
    const THttpAnswer answer =
        HttpGet(port, UploadCommonPart(std::string(ScriptPath) + "?", "5", organisation) + UploadEntryPart(row, ""));
    ASSERT_EQ(answer.Status, 200) << answer.Reason;
}

// The document Chromium built from the page at the address (with what it
// said on standard error around it).
std::string DumpDom(const std::string& url, const std::filesystem::path& profile)
{
    std::vector<std::string> arguments{"chromium",
                                       "--headless",
                                       "--disable-gpu",
                                       "--no-first-run",
                                       "--no-default-browser-check",
                                       "--disable-background-networking",
                                       "--disable-component-update",
                                       "--disable-sync",
                                       "--user-data-dir=" + profile.string(),
                                       "--dump-dom",
                                       url};
    // Chromium's sandbox refuses to run as root.
    if (::geteuid() == 0)
        arguments.insert(arguments.begin() + 1, "--no-sandbox");
    // Not installed: the start raises, and the test fails saying so.
    TChildProcess browser(arguments, profile.parent_path() / "chromium-output");
    EXPECT_EQ(browser.Finished(std::chrono::minutes(1)), 0) << "chromium did not finish well within a minute\n"
                                                            << browser.Output();
    return browser.Output();
}

TEST(ServerInBrowser, ThePageHoldsTheRowsAndANamedScriptDidNotRun)
{
    TempFolder folder;
    TServerSettings settings;
    settings.Database.File = (folder.Path() / "scores.sqlite").string();
    TTestServer server(settings);
    Upload(server.Port(), "Ann", 500, "Chess Club");
    Upload(server.Port(), "<script>document.title='ran'</script>", 400, "Chess Club");
    Upload(server.Port(), "<img src=x onerror=\"document.title='ran'\">", 300, "<b>Bold</b>");

    const std::string dom =
        DumpDom("http://" + server.Address() + std::string(ScriptPath) + "?5", folder.Path() / "profile");
    EXPECT_NE(dom.find("<title>Blokkari high scores: 5 colours, all organisations</title>"), std::string::npos)
        << "the title is the page's own: no script changed it\n" << dom;
    EXPECT_NE(dom.find("<td class=\"name\">Ann</td>"), std::string::npos) << dom;
    EXPECT_NE(dom.find("<td class=\"name\">&lt;script&gt;document.title='ran'&lt;/script&gt;</td>"), std::string::npos)
        << "the name is text in its cell";
    EXPECT_NE(dom.find("<td class=\"name\">&lt;img src=x onerror=\"document.title='ran'\"&gt;</td>"), std::string::npos);
    EXPECT_EQ(dom.find("<script"), std::string::npos) << "no script element in the document";
    EXPECT_EQ(dom.find("<img"), std::string::npos);
    EXPECT_EQ(dom.find("<b>"), std::string::npos);
    EXPECT_EQ(dom.find("ran</title>"), std::string::npos);
    std::size_t rows = 0;
    for (std::size_t at = dom.find("<tr><td class=\"num rank\">"); at != std::string::npos;
         at = dom.find("<tr><td class=\"num rank\">", at + 1))
        ++rows;
    EXPECT_EQ(rows, 3u);
    EXPECT_EQ(dom.find("example.org"), std::string::npos);

    const std::vector<std::string> log = server.LogLines();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find(" GET /cgi-brenmoor/HighScore?5 200 ") != std::string::npos;
    })) << "the browser's request reached the server";
}

}
