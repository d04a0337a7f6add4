/*
 * Builds the site's HTML as strings: the home page with a small table for each colour count, a
 * page of games, and a short message page. The three entry functions write between BeginDocument
 * and EndDocument, while the helpers append to the same string or return a piece for it. A
 * TGamesPage says which games a listing holds; links to a listing come from filling in or changing
 * such a value and asking PageAddressOf for its address. One TColumns goes to a table's head and
 * to its rows, which keeps the two in step.
 */
#include "server/Pages.h"

#include "server/PageHtml.h"
#include "server/Protocol.h"

#include <cstdio>

namespace {

constexpr std::string_view TitleStart = "Blokkari high scores: ";

// Which cells a row of games has besides the name and the score.
struct TColumns {
    bool Rank = true;
    bool Colours = false;
    bool Details = true;
    // Not on a player's page, where every game is theirs.
    bool Name = true;
};

// The values go by the order of the members, so Name keeps its default, true, in both tables.
constexpr TColumns HomeTableColumns{true, false, false};
// No rank here: these games can come from several tables, and their Rank would merely be the
// position in this list.
constexpr TColumns LatestColumns{false, true, true};

std::string OrganisationText(const std::string& organisation)
{
    // A link needs some text to be seen and clicked, so an empty organisation gets words of its
    // own.
    return organisation.empty() ? "(no organisation)" : organisation;
}

// The links to each colour count: to the tables, or, from an organisation's
// or a player's page, to theirs of that count and of all.
std::string ColourLinks(const TGamesPage& base)
{
    std::string html = "<nav class=\"colours\" aria-label=\"Colour counts\"><span>Colours:</span>";
    const auto link = [&](std::optional<int> count, const std::string& text) {
        // Both sides are optionals, so "All" (nullopt) is the current entry when the page has no
        // colour count.
        if (count == base.ColourCount) {
            html += "<strong aria-current=\"page\">" + text + "</strong>";
            return;
        }
        // The copy keeps the organisation or the player. After marks a place in the present
        // listing and means nothing in another, so the link starts at the first page.
        TGamesPage target = base;
        target.ColourCount = count;
        target.After.reset();
        AppendLink(html, PageAddressOf(target), text);
    };
    if (base.Organisation || base.Player)
        link(std::nullopt, "All");
    for (int count = MinColourCount; count <= MaxColourCount; ++count)
        link(count, std::to_string(count));
    html += "</nav>\n";
    return html;
}

// A game of 7 March 2024 at 9:05:30 shows as "2024-03-07 09:05", without its seconds.
std::string ShownDate(const TScoreRow& row)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", row.Year, row.Month, row.Day, row.Hour, row.Minute);
    return text;
}

// The cells stand in the order GameRow writes them: a column added or moved here has to change
// there too, or the heads no longer match.
void HeaderRow(std::string& html, TColumns columns)
{
    html += "<thead><tr>";
    if (columns.Rank)
        html += "<th class=\"num\">Rank</th>";
    if (columns.Colours)
        html += "<th class=\"num\">Colours</th>";
    if (columns.Name)
        html += "<th>Name</th>";
    html += "<th class=\"num\">Score</th>";
    if (columns.Details)
        html += "<th class=\"num\">Level</th><th>Date</th><th>Organisation</th>";
    html += "</tr></thead>\n";
}

void GameRow(std::string& html, const TRankedRow& game, TColumns columns)
{
    const TScoreRow& row = game.Row;
    html += "<tr>";
    if (columns.Rank)
        html += "<td class=\"num rank\">" + std::to_string(game.Rank) + "</td>";
    if (columns.Colours)
        html += "<td class=\"num colours\">" + std::to_string(row.ColourCount) + "</td>";
    if (columns.Name) {
        html += "<td class=\"name\">";
        AppendLink(html, PageAddressOf({.Player = row.Name}), row.Name);
        html += "</td>";
    }
    html += "<td class=\"num score\">" + std::to_string(row.Score) + "</td>";
    if (columns.Details) {
        html += "<td class=\"num level\">" + std::to_string(row.Level) + "</td><td class=\"date\">" + ShownDate(row)
            + "</td><td class=\"org\">";
        AppendLink(html, PageAddressOf({.Organisation = row.Organisation}), OrganisationText(row.Organisation));
        html += "</td>";
    }
    html += "</tr>\n";
}

// The kind goes into the class attribute as it is, so it must stay a fixed word of the callers,
// not text from an upload.
void GamesTable(std::string& html, std::string_view kind, const std::vector<TRankedRow>& games, TColumns columns)
{
    if (games.empty()) {
        html += "<p class=\"note\">No games yet.</p>\n";
        return;
    }
    html += "<table class=\"";
    html += kind;
    html += "\">\n";
    HeaderRow(html, columns);
    html += "<tbody>\n";
    for (const TRankedRow& game : games)
        GameRow(html, game, columns);
    html += "</tbody>\n</table>\n";
}

void Bricks(std::string& html, int colourCount)
{
    html += "<span class=\"bricks b" + std::to_string(colourCount) + "\"></span>\n";
}

void HomeTable(std::string& html, int colourCount, const std::vector<TRankedRow>& games)
{
    const std::string address = PageAddressOf({.ColourCount = colourCount});
    const std::string name = std::to_string(colourCount) + " colours";
    html += "<article class=\"card\"><h2>";
    AppendLink(html, address, name);
    html += "</h2>\n";
    Bricks(html, colourCount);
    GamesTable(html, "top", games, HomeTableColumns);
    html += "<p class=\"more\">";
    AppendLink(html, address, "The whole table");
    html += "</p></article>\n";
}

// The player's name, the organisation's, or "all organisations".
std::string Whose(const TGamesPage& page)
{
    // The player wins when both are set. An organisation that is set but empty reads "(no
    // organisation)", unlike one that is not set.
    return page.Player ? *page.Player : page.Organisation ? OrganisationText(*page.Organisation) : "all organisations";
}

std::string WithColours(const TGamesPage& page, const std::string& whose)
{
    return page.ColourCount ? std::to_string(*page.ColourCount) + " colours, " + whose : whose;
}

// What a page of games is called in its title: "5 colours, all
// organisations", "7 colours, Chess Club", "player Bo Ek", ...
std::string Caption(const TGamesPage& page)
{
    return WithColours(page, page.Player ? "player " + *page.Player : Whose(page));
}

std::string Kind(const TGamesPage& page)
{
    return page.Player ? "Player" : page.Organisation ? "Organisation" : "Table";
}

void PageLinks(std::string& html, const TGamesShown& shown)
{
    // A listing that fits on one page needs neither link and gets no empty nav.
    if (!shown.Page.After && !shown.Next)
        return;
    html += "<nav class=\"pages\" aria-label=\"Pages\">";
    if (shown.Page.After) {
        TGamesPage first = shown.Page;
        first.After.reset();
        AppendLink(html, PageAddressOf(first), "First page", "first");
    }
    if (shown.Next)
        AppendLink(html, PageAddressOf(*shown.Next), "Next page", "next");
    html += "</nav>\n";
}

}

std::string HomePage(const THomeGames& home)
{
    std::string html;
    html.reserve(16384);
    BeginDocument(html, "Blokkari high scores", ColourLinks({}));
    html += "<main>\n<section class=\"tops\" aria-label=\"The best of each table\">\n";
    // The tables are told apart by position: Best[0] is for MinColourCount, Best[2] for
    // MinColourCount + 2, so a count without games still needs its empty entry.
    for (std::size_t i = 0; i < home.Best.size(); ++i)
        HomeTable(html, MinColourCount + static_cast<int>(i), home.Best[i]);
    html += "</section>\n<section class=\"panel\">\n<h2>Latest uploads</h2>\n";
    GamesTable(html, "games latest", home.Latest, LatestColumns);
    html += "</section>\n</main>\n";
    EndDocument(html);
    return html;
}

std::string GamesPage(const TGamesShown& shown)
{
    const TGamesPage& page = shown.Page;
    std::string html;
    // An estimate that saves regrowing, not a limit: 100 games reserve 8192 + 40000 = 48192 bytes.
    html.reserve(8192 + shown.Games.size() * 400);
    BeginDocument(html, std::string(TitleStart) + Caption(page), ColourLinks(page));
    html += "<main>\n<section class=\"panel\">\n<p class=\"kicker\">" + Kind(page) + "</p>\n<h2>";
    // The name or organisation comes from an upload, so it goes through AppendText instead of
    // being added directly.
    AppendText(html, WithColours(page, Whose(page)));
    html += "</h2>\n";
    if (page.ColourCount)
        Bricks(html, *page.ColourCount);
    // The colours column stands only where counts are mixed, and the name only where the page is
    // not one player's.
    GamesTable(html, "games", shown.Games,
               {.Rank = true, .Colours = !page.ColourCount, .Details = true, .Name = !page.Player});
    PageLinks(html, shown);
    html += "</section>\n</main>\n";
    EndDocument(html);
    return html;
}

std::string MessagePage(int status, std::string_view reason)
{
    const std::string title = std::to_string(status) + " " + std::string(reason);
    std::string html;
    BeginDocument(html, title, ColourLinks({}));
    html += "<main>\n<section class=\"panel\">\n<h2>";
    AppendText(html, title);
    html += "</h2>\n<p><a href=\"/\">To the high scores</a></p>\n</section>\n</main>\n";
    EndDocument(html);
    return html;
}
