#pragma once

#include "server/Pages.h"

#include <string>

// The pages as JSON, for those who build on the tables; no e-mail address.
// A game: {"rank":1,"name":"Bo Ek","score":1234,"level":2,"date":"1999-05-31T14:05:09",
//          "organisation":"Chess Club","colourCount":5}

// {"tables":[{"colourCount":3,"rows":[game, ...]}, ...],"latest":[game, ...]}
std::string HomeJson(const THomeGames& home);

// {"colourCount":5 or null,"organisation":"..." or null,"player":"..." or null,
//  "rows":[game, ...],"next":"/tables/5?after=..." or null}
std::string GamesJson(const TGamesShown& shown);
