#include "server/AccessLog.h"
#include "server/PageJson.h"
#include "server/Pages.h"
#include "server/Routes.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// Any bytes as a request's target, its first byte choosing the method and
// the Accept header: routed, an upload stored in memory and the pages and
// the log line written, a page read from a database that holds that upload.
// The upload's e-mail address is a marker no other field holds; it must
// reach neither a page, nor the JSON, nor the log.

namespace {

constexpr std::string_view Marker = "ZqxMailMarkerZqx";
const char* const Methods[] = {"GET", "HEAD", "POST", "BREW"};
const char* const Accepts[] = {"", "text/html", "application/json", "*/*"};

// The target with the marker taken out of it, and put as the e-mail field
// when the query has one.
std::string TargetOf(std::string_view bytes)
{
    std::string target(bytes);
    for (std::size_t at = target.find(Marker); at != std::string::npos; at = target.find(Marker))
        target.erase(at, Marker.size());
    std::size_t field = 0;
    for (std::size_t at = target.find('?'); at != std::string::npos; at = target.find('?', at + 1)) {
        if (++field != EmailField + 1)
            continue;
        const std::size_t end = target.find('?', at + 1);
        target.replace(at + 1, end == std::string::npos ? std::string::npos : end - at - 1, Marker);
        break;
    }
    return target;
}

void Check(std::string_view text)
{
    if (text.find(Marker) != std::string_view::npos)
        __builtin_trap();
}

// Every page's games are the one game given, its e-mail address the marker.
class TOneGameDatabase : public TDatabase {
public:
    explicit TOneGameDatabase(TRankedRow game) : FGame(std::move(game)) { FGame.Row.Email = Marker; }
    std::vector<TAdded> AddAll(const std::vector<TScoreRow>& rows) override
    {
        return std::vector<TAdded>(rows.size(), TAdded::Stored);
    }
    std::vector<TRankedRow> Games(const TGameQuery& query) override
    {
        return std::vector<TRankedRow>(static_cast<std::size_t>(std::max(0, query.Limit)), FGame);
    }
    std::vector<TRankedRow> Latest(int) override { return {FGame}; }
    void Check() override {}
    int SchemaVersion() override { return CurrentSchemaVersion; }

private:
    TRankedRow FGame;
};

void CheckPages(const std::vector<TRankedRow>& games)
{
    const TScoreRow& row = games.front().Row;
    for (const TGamesPage& page : {TGamesPage{.ColourCount = row.ColourCount}, TGamesPage{.Organisation = row.Organisation},
                                   TGamesPage{.Player = row.Name}}) {
        const TGamesShown shown{page, games, std::nullopt};
        Check(GamesPage(shown));
        Check(GamesJson(shown));
    }
    const THomeGames home{{games}, games};
    Check(HomePage(home));
    Check(HomeJson(home));
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string target = TargetOf(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    TRateLimit limit(0);
    const TRequest request{Methods[data[0] & 3], target, Accepts[(data[0] >> 2) & 3], "10.0.0.1"};
    const TRouted routed = Route(request, limit, TRateLimit::TClock::now());
    TResponse response;
    if (const auto* upload = std::get_if<TUploadJob>(&routed)) {
        const std::vector<TRankedRow> games{{1, upload->Row}};
        CheckPages(games);
        response = UploadAnswer(TUploadResult::Stored);
    } else if (const auto* page = std::get_if<TPageJob>(&routed)) {
        TScoreRow game;
        game.Name = "Ann";
        TOneGameDatabase database({1, game});
        response = PageAnswer(*page, PageReading(*page)(database));
    } else {
        response = std::get<TResponse>(routed);
    }
    Check(response.Body);
    Check(AccessLogLine(std::chrono::system_clock::now(), request.Client, request.Method, request.Target,
                        response.Status, response.Outcome, 0));
    return 0;
}
