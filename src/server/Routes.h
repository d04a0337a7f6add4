#pragma once

#include "server/Database.h"
#include "server/RateLimit.h"
#include "server/ScoreStore.h"
#include "server/SiteAddress.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// What of a request the routes read: the request line's method and target as
// sent, and the Accept header.
struct TRequest {
    std::string_view Method;
    std::string_view Target;
    std::string_view Accept;
    // The client as the upload limit counts it and the log shows it.
    std::string Client;
};

// An answer before the connection writes it.
struct TResponse {
    int Status = 200;
    std::string Reason = "OK";
    std::string ContentType = "text/plain; charset=utf-8";
    std::string Body;
    // Further header fields (Allow, Retry-After, Vary, Cache-Control), each
    // in place of the server's own of that name.
    std::vector<std::pair<std::string, std::string>> Headers;
    // For the log: "stored", "duplicate", "empty", "page", "file", "healthy",
    // or the reason of a refusal.
    std::string Outcome;
    // False for a healthy answer to a monitor, which would flood the log.
    bool Logged = true;
};

// The home page: the best games of every table and the latest uploads.
struct THomePage {};
// "/healthz": whether the database answers, for a monitor.
struct THealthCheck {};

// A request that needs the store: an upload to commit, or a page to read
// (as HTML, or as JSON when the client asks for it).
struct TUploadJob {
    TScoreRow Row;
};
struct TPageJob {
    std::variant<THomePage, TGamesPage, THealthCheck> Page;
    bool Json = false;
};
using TRouted = std::variant<TResponse, TUploadJob, TPageJob>;

// A request in, its answer out, or what the store must do first. Uploads take
// from the limit.
TRouted Route(const TRequest& request, TRateLimit& limit, TRateLimit::TClock::time_point now);

// The answer to an upload once the store has done with it.
TResponse UploadAnswer(TUploadResult result);

// What the store reads for the page, on one of its connections.
TPageRead PageReading(const TPageJob& job);

// The answer to the page once the store has read it, or nothing when the
// database failed.
TResponse PageAnswer(const TPageJob& job, const std::optional<TPageLists>& lists);

// An answer of the server's own (a refusal before any route: 400, 408, 414,
// 431, 503), as plain text or, to a browser, as a short page.
TResponse Refusal(int status, std::string_view reason, std::string_view accept = {});
