#pragma once

#include "server/Database.h"

#include <optional>
#include <string>
#include <string_view>

// The site's own addresses, none of which an upload can be mistaken for:
//   /tables/5                      the table of five colours
//   /organisations/Chess%20Club    an organisation's games (?colours=5 for one table)
//   /players/Bo%20Ek               a player's games, by exact name (?colours=5 likewise)
// each with ?after=CURSOR for the page after a game, the cursor being that
// game's rank, score, time played (to the minute), level, colour count and name,
// separated by ",":
// after=100,1234,202001021200,7,5,Player%2020. Texts are UTF-8, percent-encoded.

// A page of games: a table (a colour count only), an organisation's or a
// player's, from the start or after a game of the page before.
struct TGamesPage {
    std::optional<int> ColourCount{};
    std::optional<std::string> Organisation{};
    std::optional<std::string> Player{};
    std::optional<TGameCursor> After{};
};

// Every byte but letters, digits and "-._~" as %XX.
std::string PercentEncoded(std::string_view text);

// The page's address: the table's, the organisation's or the player's.
std::string PageAddressOf(const TGamesPage& page);

// What a request for a site address asks for.
enum class TSiteAsk { Page, NotFound, Malformed };
struct TSiteRead {
    TSiteAsk Ask = TSiteAsk::NotFound;
    TGamesPage Page;
};

// The page at the path (without its query) and query (after the "?", or
// empty): NotFound when no page has that path, Malformed when a part does not
// read (a broken escape, a text that is no UTF-8 of the game's code page, a
// cursor or colour count that is no number).
TSiteRead ReadSiteAddress(std::string_view path, std::string_view query);
