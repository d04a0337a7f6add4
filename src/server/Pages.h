#pragma once

#include "server/ScoreStore.h"

#include <QByteArray>
#include <optional>
#include <vector>

// The rows a page shows.
inline constexpr int PageRows = 100;

// A table's page: HTML5 in UTF-8, no script; every text from an upload escaped.
QByteArray TablePage(int colourCount, const std::optional<QString>& organisation, const std::vector<TRankedRow>& rows);

// The same rows as JSON, without e-mail addresses:
// {"colourCount":5,"organisation":null,"rows":[{"rank":1,"name":...,"score":...,"level":...,"date":...,"organisation":...}]}
QByteArray TableJson(int colourCount, const std::optional<QString>& organisation, const std::vector<TRankedRow>& rows);

// "/": the links to every table.
QByteArray IndexPage();

// A short page for an answer that is no table, its reason as the text.
QByteArray MessagePage(int status, const QByteArray& reason);
