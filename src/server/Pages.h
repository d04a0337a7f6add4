#pragma once

#include "server/Database.h"
#include "server/SiteAddress.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The games a page of games shows at most.
inline constexpr int PageRows = 100;
// The games of each table on the home page, and of its latest uploads.
inline constexpr int HomeTableRows = 10;
inline constexpr int LatestRows = 20;

// What the home page shows: the best games of each colour count, from
// MinColourCount up, and the games uploaded last.
struct THomeGames {
    std::vector<std::vector<TRankedRow>> Best;
    std::vector<TRankedRow> Latest;
};

// One page of games, and the page after it when there is one.
struct TGamesShown {
    TGamesPage Page;
    std::vector<TRankedRow> Games;
    std::optional<TGamesPage> Next;
};

// The pages are HTML5 in UTF-8 without script, every text from an upload
// escaped; no e-mail address shows.
std::string HomePage(const THomeGames& home);
std::string GamesPage(const TGamesShown& shown);

// A short page for an answer that is no page of games, its reason as the text.
std::string MessagePage(int status, std::string_view reason);
