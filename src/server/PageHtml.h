#pragma once

#include <string>
#include <string_view>

// The frame every page of the site shares, and the escaping of its texts.

// What the pages may load: their own stylesheet and pictures, nothing else.
inline constexpr std::string_view SitePolicy =
    "default-src 'none'; style-src 'self'; img-src 'self'; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";

// Appends the text with the five characters HTML gives a meaning escaped.
void AppendText(std::string& html, std::string_view text);

// Appends a link to the address with the text (both escaped), and its
// relation to the page ("next", ...) when given.
void AppendLink(std::string& html, std::string_view address, std::string_view text, std::string_view relation = {});

// The document up to its main part: the head with the title, the logo, and
// the navigation given (already HTML).
void BeginDocument(std::string& html, std::string_view title, std::string_view navigation);

// The footer and the document's end.
void EndDocument(std::string& html);
