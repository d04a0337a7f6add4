/*
 * Turns a request into a finished answer or into a job for the store, and later turns the store's
 * result into the answer. Route splits the target at its first "?" and hands it to the game's
 * script path or to the site's own addresses. For a page job, PageReading gives the function that
 * runs on a database connection and PageAnswer renders the lists it returned, so the two must
 * agree on how many lists there are and in what order. An upload job ends in UploadAnswer. Nothing
 * is kept between requests here but the rate limit passed in.
 */
#include "server/Routes.h"

#include "server/ClientAddress.h"
#include "server/PageJson.h"
#include "server/Pages.h"
#include "server/Protocol.h"
#include "server/SiteFiles.h"
#include "server/Windows1252.h"

namespace {

constexpr std::string_view Html = "text/html; charset=utf-8";
constexpr std::string_view Json = "application/json";
constexpr std::string_view HealthPath = "/healthz";

bool Wants(std::string_view accept, std::string_view type)
{
    std::string lower(accept);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower.find(type) != std::string::npos;
}

// The reason goes into the status line and the outcome into the log; the text is the body.
TResponse PlainAnswer(int status, std::string_view reason, std::string_view text, std::string_view outcome)
{
    TResponse response;
    response.Status = status;
    response.Reason = std::string(reason);
    response.Body = std::string(text) + '\n';
    response.Outcome = std::string(outcome);
    return response;
}

// HTTP requires a 405 answer to name the permitted methods in Allow.
TResponse NotAllowed(std::string_view allowed, std::string_view accept)
{
    TResponse response = Refusal(405, "Method not allowed", accept);
    response.Headers.emplace_back("Allow", allowed);
    return response;
}

TResponse PageRefusal(int status, std::string_view reason, bool json)
{
    // A page address answers in HTML unless JSON was asked for, so the HTML type stands in for the
    // client's Accept header here.
    if (!json)
        return Refusal(status, reason, Html);
    TResponse response = Refusal(status, reason);
    response.ContentType = Json;
    // The reason is put in as it is, so it must hold no quote, backslash or control character; the
    // callers pass fixed texts.
    response.Body = "{\"error\":\"" + std::string(reason) + "\"}";
    return response;
}

TRouted Upload(const TRequest& request, const std::vector<std::string_view>& fields, TRateLimit& limit,
               TRateLimit::TClock::time_point now)
{
    // The game's unfilled rows cost nothing: only what is read counts.
    TUploadReading reading = ReadUpload(fields);
    if (std::holds_alternative<TEmptyRow>(reading))
        return PlainAnswer(200, "OK", "Empty row, not stored", "empty");
    int retryAfter = 0;
    // The limit is asked before a refusal is reported, so a malformed upload also takes one from
    // the bucket, and a client over its limit gets 429 whether or not its upload could be read.
    if (!limit.Take(UploadClient(request.Client), now, &retryAfter)) {
        TResponse response = PlainAnswer(429, "Too many uploads", "Too many uploads", "Too many uploads");
        response.Headers.emplace_back("Retry-After", std::to_string(retryAfter));
        return response;
    }
    if (const auto* refusal = std::get_if<TRefusal>(&reading))
        return PlainAnswer(400, refusal->Reason, refusal->Reason, refusal->Reason);
    // The other two kinds of reading have returned by now, so the row is there to be moved out.
    return TUploadJob{std::move(std::get<TScoreRow>(reading))};
}

// The game's own page addresses: "?5" is the table, "?5?Chess%20Club" that
// organisation's games of five colours.
TRouted GamePage(const std::vector<std::string_view>& fields, bool json)
{
    // GameRequest calls this with one or two fields, so the first one exists.
    const std::optional<int> colourCount = ColourCountField(fields[0]);
    if (!colourCount || *colourCount < MinColourCount || *colourCount > MaxColourCount)
        return PageRefusal(404, "Unknown colour count", json);
    TGamesPage page{.ColourCount = *colourCount};
    if (fields.size() == OrganisationPageFields) {
        const std::optional<std::string> decoded = DecodeField(fields[1]);
        if (!decoded)
            return PageRefusal(400, "Malformed organisation", json);
        // The decoded bytes are still in the game's code page while the rows keep UTF-8;
        // unconverted, an accented name would not match its row.
        page.Organisation = FromWindows1252(*decoded);
    }
    return TPageJob{page, json};
}

// What the game sends: its uploads and its page addresses.
TRouted GameRequest(const TRequest& request, std::string_view query, TRateLimit& limit,
                    TRateLimit::TClock::time_point now)
{
    const bool readOnly = request.Method == "GET" || request.Method == "HEAD";
    const std::vector<std::string_view> fields = SplitFields(query);
    // A "?" in a text comes as it is, so an upload may have more fields.
    if (fields.size() >= UploadFields) {
        // An upload comes as a GET although it changes the store, so HEAD, which pages accept, is
        // refused here.
        if (request.Method != "GET")
            return NotAllowed("GET", request.Accept);
        return Upload(request, fields, limit, now);
    }
    if (fields.size() == PageFields || fields.size() == OrganisationPageFields) {
        if (!readOnly)
            return NotAllowed("GET, HEAD", request.Accept);
        return GamePage(fields, Wants(request.Accept, Json));
    }
    // Reached with no field at all (an empty query) or with 3 to 12 fields.
    return Refusal(400, "Wrong number of fields", request.Accept);
}

// A picture or the stylesheet: kept for a year when asked for by its
// version, as the pages link it, and for a day otherwise.
TResponse FileAnswer(const TSiteFile& file, std::string_view query)
{
    TResponse response;
    response.ContentType = file.ContentType;
    response.Body = file.Bytes;
    response.Outcome = "file";
    // A versioned address can be kept for 31536000 seconds (365 days) because changed bytes are
    // linked under another version. A missing or outdated version gets 86400 seconds, one day.
    response.Headers.emplace_back("Cache-Control", query == VersionQuery(file) ? "public, max-age=31536000, immutable"
                                                                                : "public, max-age=86400");
    return response;
}

// The site's own addresses; nothing for a path it does not have.
std::optional<TRouted> SiteRequest(std::string_view path, std::string_view query, bool json)
{
    if (path == "/")
        return TPageJob{THomePage{}, json};
    // The health check answers in plain text whatever the client accepts.
    if (path == HealthPath)
        return TPageJob{THealthCheck{}, false};
    if (const TSiteFile* file = FindSiteFile(path))
        return FileAnswer(*file, query);
    const TSiteRead read = ReadSiteAddress(path, query);
    switch (read.Ask) {
    case TSiteAsk::Page:
        return TPageJob{read.Page, json};
    case TSiteAsk::Malformed:
        return PageRefusal(400, "Bad address", json);
    // Nothing is returned, which Route turns into a 404.
    case TSiteAsk::NotFound:
        break;
    }
    return std::nullopt;
}

// One list for each colour count from MinColourCount to MaxColourCount, in that order, then the
// latest uploads as the last list. HomeOf takes them apart by these positions.
TPageLists ReadHome(TDatabase& database)
{
    TPageLists lists;
    TGameQuery best;
    best.Limit = HomeTableRows;
    for (int count = MinColourCount; count <= MaxColourCount; ++count) {
        best.ColourCount = count;
        lists.push_back(database.Games(best));
    }
    lists.push_back(database.Latest(LatestRows));
    return lists;
}

TPageLists CheckHealth(TDatabase& database)
{
    database.Check();
    // The lists carry nothing for a health check: PageAnswer looks only at whether there is a
    // result.
    return {};
}

// One more game than the page shows tells whether a next page exists.
TPageRead GamesReading(const TGamesPage& page)
{
    // The values stand in the order of the query's members. The query is captured by value because
    // the returned function may run after the page it was made from is gone.
    const TGameQuery query{page.ColourCount, page.Organisation, page.Player, page.After, PageRows + 1};
    return [query](TDatabase& database) { return TPageLists{database.Games(query)}; };
}

// Needs at least one list: the last is taken off as the latest uploads before the rest become the
// tables.
THomeGames HomeOf(TPageLists lists)
{
    THomeGames home;
    home.Latest = std::move(lists.back());
    lists.pop_back();
    home.Best = std::move(lists);
    return home;
}

// With PageRows + 1 games read, the extra one is dropped and the next page is this page with its
// cursor set behind the last game shown, so the dropped game comes first there. With PageRows
// games or fewer, Next stays empty.
TGamesShown ShownOf(const TGamesPage& page, std::vector<TRankedRow> games)
{
    TGamesShown shown{page, std::move(games), std::nullopt};
    if (shown.Games.size() > static_cast<std::size_t>(PageRows)) {
        shown.Games.resize(PageRows);
        shown.Next = page;
        shown.Next->After = CursorAfter(shown.Games.back());
    }
    return shown;
}

TResponse HealthAnswer(bool healthy)
{
    if (!healthy)
        return PlainAnswer(503, "Database unavailable", "Database unavailable", "Database unavailable");
    TResponse response = PlainAnswer(200, "OK", "ok", "healthy");
    // Only the healthy answer is kept out of the log; a failed check is still logged.
    response.Logged = false;
    return response;
}

}

TResponse Refusal(int status, std::string_view reason, std::string_view accept)
{
    // The reason serves three times: as reason phrase, as body and as outcome in the log.
    TResponse response = PlainAnswer(status, reason, reason, reason);
    if (Wants(accept, "text/html")) {
        response.ContentType = Html;
        response.Body = MessagePage(status, reason);
    }
    return response;
}

TRouted Route(const TRequest& request, TRateLimit& limit, TRateLimit::TClock::time_point now)
{
    // Only the first "?" separates path and query: "/a?5?b" gives "/a" and "5?b". Without one,
    // substr(0, npos) is the whole target. Both are views into the target, which must outlive
    // them.
    const std::size_t mark = request.Target.find('?');
    const std::string_view path = request.Target.substr(0, mark);
    const std::string_view query = mark == std::string_view::npos ? std::string_view() : request.Target.substr(mark + 1);
    if (path == ScriptPath)
        return GameRequest(request, query, limit, now);
    std::optional<TRouted> site = SiteRequest(path, query, Wants(request.Accept, Json));
    if (!site)
        return Refusal(404, "No such page", request.Accept);
    // Checked after the lookup, so an unknown path gives 404 for any method. The lookup itself
    // changes nothing, so running it for a POST does no harm.
    if (request.Method != "GET" && request.Method != "HEAD")
        return NotAllowed("GET, HEAD", request.Accept);
    return std::move(*site);
}

TResponse UploadAnswer(TUploadResult result)
{
    switch (result) {
    case TUploadResult::Stored:
        return PlainAnswer(200, "OK", "Stored", "stored");
    // A repeated upload is a success to the client too; only the text and the outcome differ.
    case TUploadResult::AlreadyStored:
        return PlainAnswer(200, "OK", "Already stored", "duplicate");
    case TUploadResult::Failed:
        break;
    }
    return PlainAnswer(503, "Database unavailable", "Database unavailable", "Database unavailable");
}

TPageRead PageReading(const TPageJob& job)
{
    if (const auto* page = std::get_if<TGamesPage>(&job.Page))
        return GamesReading(*page);
    if (std::holds_alternative<THomePage>(job.Page))
        return ReadHome;
    // The health check is the one kind left. A new kind of page needs its own branch here and in
    // PageAnswer.
    return CheckHealth;
}

TResponse PageAnswer(const TPageJob& job, const std::optional<TPageLists>& lists)
{
    // Comes before the test for missing lists, since a failed read is itself the answer to a
    // health check.
    if (std::holds_alternative<THealthCheck>(job.Page))
        return HealthAnswer(lists.has_value());
    if (!lists)
        return PageRefusal(503, "Database unavailable", job.Json);
    TResponse response;
    // The same address gives HTML or JSON depending on Accept, so a cache must keep the two apart.
    response.Headers.emplace_back("Vary", "Accept");
    response.Outcome = "page";
    response.ContentType = job.Json ? Json : Html;
    if (const auto* page = std::get_if<TGamesPage>(&job.Page)) {
        const TGamesShown shown = ShownOf(*page, lists->front());
        response.Body = job.Json ? GamesJson(shown) : GamesPage(shown);
    } else {
        const THomeGames home = HomeOf(*lists);
        response.Body = job.Json ? HomeJson(home) : HomePage(home);
    }
    return response;
}
