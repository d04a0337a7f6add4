#include "server/PageHtml.h"

#include "server/SiteFiles.h"

void AppendText(std::string& html, std::string_view text)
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

void AppendLink(std::string& html, std::string_view address, std::string_view text, std::string_view relation)
{
    html += "<a ";
    if (!relation.empty()) {
        html += "rel=\"";
        html += relation;
        html += "\" ";
    }
    html += "href=\"";
    AppendText(html, address);
    html += "\">";
    AppendText(html, text);
    html += "</a>";
}

void BeginDocument(std::string& html, std::string_view title, std::string_view navigation)
{
    html += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    AppendText(html, title);
    html += "</title>\n<link rel=\"stylesheet\" href=\"" + SiteFileAddress("site.css") + "\">\n"
            "<link rel=\"icon\" type=\"image/png\" href=\"" + SiteFileAddress("favicon.png") + "\">\n"
            "</head>\n<body>\n<header>\n<div class=\"site\"><h1><a href=\"/\"><img src=\""
        + SiteFileAddress("logo.png") + "\" width=\"237\" height=\"54\" alt=\"Blokkari\"></a></h1>"
            "<p class=\"tagline\">High scores</p></div>\n<div class=\"strip\"></div>\n";
    html += navigation;
    html += "</header>\n";
}

void EndDocument(std::string& html)
{
    html += "<footer><p>Scores come from the game: in its Highscores window, Transmit sends yours.</p>"
            "</footer>\n</body>\n</html>\n";
}
