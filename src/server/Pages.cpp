#include "server/Pages.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace {

const char* const Style =
    "body{font-family:system-ui,-apple-system,'Segoe UI',Roboto,'DejaVu Sans',sans-serif;margin:0 auto;"
    "max-width:56rem;padding:0 1rem 2rem;line-height:1.45;color:#1d232a;background:#f7f7f5}"
    "h1{font-size:1.5rem;margin:1.2rem 0 .6rem}h2{font-size:1.15rem;margin:1.2rem 0 .5rem}"
    "a{color:#0b5cad}nav{display:flex;flex-wrap:wrap;gap:.3rem;align-items:center}"
    "nav a,nav strong{display:inline-block;min-width:1.6rem;text-align:center;padding:.2rem .45rem;"
    "border-radius:.3rem;border:1px solid #c9ced4;text-decoration:none;background:#fff}"
    "nav strong{background:#1d232a;color:#fff;border-color:#1d232a}"
    "table{border-collapse:collapse;width:100%;background:#fff}"
    "th,td{padding:.4rem .6rem;text-align:left;border-bottom:1px solid #e2e5e8;white-space:nowrap}"
    "td.name,td.org{white-space:normal;overflow-wrap:break-word;word-break:break-word}"
    "th{font-size:.85rem;text-transform:uppercase;letter-spacing:.03em;color:#58616b}"
    ".num{text-align:right;font-variant-numeric:tabular-nums}tbody tr:nth-child(odd){background:#fbfbfa}"
    "footer,.note{color:#58616b;font-size:.9rem}"
    // On a phone each row is a small card: rank, name and score, then date and
    // level, then the organisation.
    "@media (max-width:40rem){body{padding:0 .6rem 1rem}thead{display:none}table,tbody{display:block}"
    "tr{display:grid;grid-template-columns:2.6rem 1fr auto;grid-template-areas:'rank name score' 'rank date level' "
    "'rank org org';column-gap:.5rem;padding:.5rem .4rem;border-bottom:1px solid #e2e5e8}"
    "td{display:block;padding:0;border:0;white-space:normal}td.rank{grid-area:rank;font-weight:600}"
    "td.name{grid-area:name;font-weight:600}td.score{grid-area:score;font-weight:600}"
    "td.date{grid-area:date;color:#58616b;font-size:.9rem}td.level{grid-area:level;color:#58616b;font-size:.9rem}"
    "td.level::before{content:'level '}td.org{grid-area:org;font-size:.9rem}}";

// The text with the five characters HTML gives a meaning escaped.
void Append(std::string& html, std::string_view text)
{
    for (const char c : text) {
        switch (c) {
        case '<': html += "&lt;"; break;
        case '>': html += "&gt;"; break;
        case '&': html += "&amp;"; break;
        case '"': html += "&quot;"; break;
        case '\'': html += "&#39;"; break;
        default: html += c;
        }
    }
}

void Head(std::string& html, std::string_view title)
{
    html += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    Append(html, title);
    html += "</title>\n<style>";
    html += Style;
    html += "</style>\n</head>\n<body>\n<header><h1>Blokkari high scores</h1></header>\n";
}

void ColourLinks(std::string& html, int current)
{
    html += "<nav aria-label=\"Colour counts\"><span>Colours:</span>";
    for (int count = MinColourCount; count <= MaxColourCount; ++count) {
        const std::string number = std::to_string(count);
        if (count == current)
            html += "<strong aria-current=\"page\">" + number + "</strong>";
        else
            html += "<a href=\"" + PageAddress(count) + "\">" + number + "</a>";
    }
    html += "</nav>\n";
}

void OrganisationLink(std::string& html, int colourCount, const std::string& organisation)
{
    html += "<a href=\"" + PageAddress(colourCount, organisation) + "\">";
    Append(html, organisation.empty() ? std::string_view("(none)") : std::string_view(organisation));
    html += "</a>";
}

std::string Formatted(const char* format, const TScoreRow& row)
{
    char text[40];
    std::snprintf(text, sizeof text, format, row.Year, row.Month, row.Day, row.Hour, row.Minute, row.Second);
    return text;
}

std::string ShownDate(const TScoreRow& row)
{
    return Formatted("%04d-%02d-%02d %02d:%02d", row);
}

std::string IsoDate(const TScoreRow& row)
{
    return Formatted("%04d-%02d-%02dT%02d:%02d:%02d", row);
}

void TableRows(std::string& html, int colourCount, const std::vector<TRankedRow>& rows)
{
    html += "<table>\n<thead><tr><th class=\"num\">Rank</th><th>Name</th>"
            "<th class=\"num\">Score</th><th class=\"num\">Level</th><th>Date</th><th>Organisation</th>"
            "</tr></thead>\n<tbody>\n";
    for (const TRankedRow& ranked : rows) {
        const TScoreRow& row = ranked.Row;
        html += "<tr><td class=\"num rank\">" + std::to_string(ranked.Rank) + "</td><td class=\"name\">";
        Append(html, row.Name);
        html += "</td><td class=\"num score\">" + std::to_string(row.Score) + "</td><td class=\"num level\">"
            + std::to_string(row.Level) + "</td><td class=\"date\">" + ShownDate(row) + "</td><td class=\"org\">";
        OrganisationLink(html, colourCount, row.Organisation);
        html += "</td></tr>\n";
    }
    html += "</tbody>\n</table>\n";
}

void OrganisationsOnPage(std::string& html, int colourCount, const std::vector<TRankedRow>& rows)
{
    std::vector<std::string> organisations;
    for (const TRankedRow& ranked : rows)
        if (std::find(organisations.begin(), organisations.end(), ranked.Row.Organisation) == organisations.end())
            organisations.push_back(ranked.Row.Organisation);
    std::sort(organisations.begin(), organisations.end());
    html += "<h2>Organisations on this page</h2>\n<p class=\"organisations\">";
    for (std::size_t i = 0; i < organisations.size(); ++i) {
        if (i > 0)
            html += " &middot; ";
        OrganisationLink(html, colourCount, organisations[i]);
    }
    html += "</p>\n";
}

}

std::string TablePage(int colourCount, const std::optional<std::string>& organisation,
                      const std::vector<TRankedRow>& rows)
{
    std::string html;
    html.reserve(4096 + rows.size() * 300);
    const std::string caption = std::to_string(colourCount) + " colours, "
        + (organisation ? *organisation : std::string("all organisations"));
    Head(html, "Blokkari high scores: " + caption);
    ColourLinks(html, colourCount);
    html += "<main>\n<h2>";
    Append(html, caption);
    html += "</h2>\n";
    if (organisation)
        html += "<p><a href=\"" + PageAddress(colourCount) + "\">All organisations</a></p>\n";
    if (rows.empty())
        html += "<p class=\"note\">No scores yet.</p>\n";
    else
        TableRows(html, colourCount, rows);
    if (!organisation && !rows.empty())
        OrganisationsOnPage(html, colourCount, rows);
    html += "</main>\n<footer><p>The best " + std::to_string(PageRows)
        + " rows: the higher score first, then the earlier date. The same address answers JSON to "
          "<code>Accept: application/json</code>.</p></footer>\n</body>\n</html>\n";
    return html;
}

std::string TableJson(int colourCount, const std::optional<std::string>& organisation,
                      const std::vector<TRankedRow>& rows)
{
    nlohmann::json list = nlohmann::json::array();
    for (const TRankedRow& ranked : rows)
        list.push_back({{"rank", ranked.Rank},
                        {"name", ranked.Row.Name},
                        {"score", ranked.Row.Score},
                        {"level", ranked.Row.Level},
                        {"date", IsoDate(ranked.Row)},
                        {"organisation", ranked.Row.Organisation}});
    const nlohmann::json page = {{"colourCount", colourCount},
                                 {"organisation", organisation ? nlohmann::json(*organisation) : nlohmann::json()},
                                 {"rows", list}};
    // Texts that are no UTF-8 cannot reach here (they come from Windows-1252),
    // but a replacement beats an exception.
    return page.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string IndexPage()
{
    std::string html;
    Head(html, "Blokkari high scores");
    ColourLinks(html, 0);
    html += "<main>\n<p>Every colour count from " + std::to_string(MinColourCount) + " to "
        + std::to_string(MaxColourCount) + " has its own table; pick one above.</p>\n</main>\n</body>\n</html>\n";
    return html;
}

std::string MessagePage(int status, std::string_view reason)
{
    std::string html;
    const std::string title = std::to_string(status) + " " + std::string(reason);
    Head(html, title);
    ColourLinks(html, 0);
    html += "<main>\n<h2>";
    Append(html, title);
    html += "</h2>\n</main>\n</body>\n</html>\n";
    return html;
}
