#pragma once

#include "server/Database.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The rows a page shows.
inline constexpr int PageRows = 100;

// A table's page: HTML5 in UTF-8, no script; every text from an upload escaped.
std::string TablePage(int colourCount, const std::optional<std::string>& organisation,
                      const std::vector<TRankedRow>& rows);

// The same rows as JSON, without e-mail addresses:
// {"colourCount":5,"organisation":null,"rows":[{"rank":1,"name":...,"score":...,"level":...,"date":...,"organisation":...}]}
std::string TableJson(int colourCount, const std::optional<std::string>& organisation,
                      const std::vector<TRankedRow>& rows);

// "/": the links to every table.
std::string IndexPage();

// A short page for an answer that is no table, its reason as the text.
std::string MessagePage(int status, std::string_view reason);
