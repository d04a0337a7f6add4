#include "server/PageJson.h"

#include "server/Protocol.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

std::string IsoDate(const TScoreRow& row)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", row.Year, row.Month, row.Day, row.Hour, row.Minute,
                  row.Second);
    return text;
}

json Games(const std::vector<TRankedRow>& games)
{
    json list = json::array();
    for (const TRankedRow& game : games)
        list.push_back({{"rank", game.Rank},
                        {"name", game.Row.Name},
                        {"score", game.Row.Score},
                        {"level", game.Row.Level},
                        {"date", IsoDate(game.Row)},
                        {"organisation", game.Row.Organisation},
                        {"colourCount", game.Row.ColourCount}});
    return list;
}

template <typename TValue>
json OrNull(const std::optional<TValue>& value)
{
    return value ? json(*value) : json();
}

// Texts that are no UTF-8 cannot reach here (they come from Windows-1252),
// but a replacement beats an exception.
std::string Text(const json& page)
{
    return page.dump(-1, ' ', false, json::error_handler_t::replace);
}

}

std::string HomeJson(const THomeGames& home)
{
    json tables = json::array();
    for (std::size_t i = 0; i < home.Best.size(); ++i)
        tables.push_back({{"colourCount", MinColourCount + static_cast<int>(i)}, {"rows", Games(home.Best[i])}});
    return Text({{"tables", tables}, {"latest", Games(home.Latest)}});
}

std::string GamesJson(const TGamesShown& shown)
{
    const TGamesPage& page = shown.Page;
    const std::optional<std::string> next =
        shown.Next ? std::optional<std::string>(PageAddressOf(*shown.Next)) : std::nullopt;
    return Text({{"colourCount", OrNull(page.ColourCount)},
                 {"organisation", OrNull(page.Organisation)},
                 {"player", OrNull(page.Player)},
                 {"rows", Games(shown.Games)},
                 {"next", OrNull(next)}});
}
