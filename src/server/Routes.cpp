#include "server/Routes.h"

#include "server/ClientAddress.h"
#include "server/Pages.h"
#include "server/Protocol.h"
#include "server/Windows1252.h"

namespace {

constexpr std::string_view Html = "text/html; charset=utf-8";
constexpr std::string_view Json = "application/json";

bool Wants(std::string_view accept, std::string_view type)
{
    std::string lower(accept);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower.find(type) != std::string::npos;
}

TResponse PlainAnswer(int status, std::string_view reason, std::string_view text, std::string_view outcome)
{
    TResponse response;
    response.Status = status;
    response.Reason = std::string(reason);
    response.Body = std::string(text) + '\n';
    response.Outcome = std::string(outcome);
    return response;
}

TResponse NotAllowed(std::string_view allowed, std::string_view accept)
{
    TResponse response = Refusal(405, "Method not allowed", accept);
    response.Headers.emplace_back("Allow", allowed);
    return response;
}

TResponse PageRefusal(int status, std::string_view reason, bool json)
{
    if (!json)
        return Refusal(status, reason, Html);
    TResponse response = Refusal(status, reason);
    response.ContentType = Json;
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
    if (!limit.Take(UploadClient(request.Client), now, &retryAfter)) {
        TResponse response = PlainAnswer(429, "Too many uploads", "Too many uploads", "Too many uploads");
        response.Headers.emplace_back("Retry-After", std::to_string(retryAfter));
        return response;
    }
    if (const auto* refusal = std::get_if<TRefusal>(&reading))
        return PlainAnswer(400, refusal->Reason, refusal->Reason, refusal->Reason);
    return TUploadJob{std::move(std::get<TScoreRow>(reading))};
}

TRouted Page(const std::vector<std::string_view>& fields, std::string_view accept)
{
    const bool json = Wants(accept, Json);
    const std::optional<int> colourCount = ColourCountField(fields[0]);
    if (!colourCount || *colourCount < MinColourCount || *colourCount > MaxColourCount)
        return PageRefusal(404, "Unknown colour count", json);
    TPageJob job{*colourCount, std::nullopt, json};
    if (fields.size() == OrganisationPageFields) {
        const std::optional<std::string> decoded = DecodeField(fields[1]);
        if (!decoded)
            return PageRefusal(400, "Malformed organisation", json);
        job.Organisation = FromWindows1252(*decoded);
    }
    return job;
}

}

TResponse Refusal(int status, std::string_view reason, std::string_view accept)
{
    TResponse response = PlainAnswer(status, reason, reason, reason);
    if (Wants(accept, "text/html")) {
        response.ContentType = Html;
        response.Body = MessagePage(status, reason);
    }
    return response;
}

TRouted Route(const TRequest& request, TRateLimit& limit, TRateLimit::TClock::time_point now)
{
    const std::size_t mark = request.Target.find('?');
    const std::string_view path = request.Target.substr(0, mark);
    const bool readOnly = request.Method == "GET" || request.Method == "HEAD";
    if (path == "/") {
        if (!readOnly)
            return NotAllowed("GET, HEAD", request.Accept);
        TResponse response;
        response.ContentType = Html;
        response.Body = IndexPage();
        response.Outcome = "page";
        return response;
    }
    if (path != ScriptPath)
        return Refusal(404, "No such page", request.Accept);
    const std::vector<std::string_view> fields =
        mark == std::string_view::npos ? std::vector<std::string_view>{} : SplitFields(request.Target.substr(mark + 1));
    if (fields.size() == UploadFields) {
        if (request.Method != "GET")
            return NotAllowed("GET", request.Accept);
        return Upload(request, fields, limit, now);
    }
    if (fields.size() == PageFields || fields.size() == OrganisationPageFields) {
        if (!readOnly)
            return NotAllowed("GET, HEAD", request.Accept);
        return Page(fields, request.Accept);
    }
    return Refusal(400, "Wrong number of fields", request.Accept);
}

TResponse UploadAnswer(TUploadResult result)
{
    switch (result) {
    case TUploadResult::Stored:
        return PlainAnswer(200, "OK", "Stored", "stored");
    case TUploadResult::AlreadyStored:
        return PlainAnswer(200, "OK", "Already stored", "duplicate");
    case TUploadResult::Failed:
        break;
    }
    return PlainAnswer(503, "Database unavailable", "Database unavailable", "Database unavailable");
}

TResponse PageAnswer(const TPageJob& job, const TPageResult& rows)
{
    if (!rows)
        return PageRefusal(503, "Database unavailable", job.Json);
    TResponse response;
    response.Headers.emplace_back("Vary", "Accept");
    response.Outcome = "page";
    if (job.Json) {
        response.ContentType = Json;
        response.Body = TableJson(job.ColourCount, job.Organisation, *rows);
    } else {
        response.ContentType = Html;
        response.Body = TablePage(job.ColourCount, job.Organisation, *rows);
    }
    return response;
}
