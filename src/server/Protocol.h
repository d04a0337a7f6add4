#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// What the game sends: "/cgi-brenmoor/HighScore?" and fields separated by "?".

inline constexpr std::string_view ScriptPath = "/cgi-brenmoor/HighScore";

// The fields of a query, split at every "?"; the query "" has no field.
std::vector<std::string_view> SplitFields(std::string_view query);

// The inverse of the game's EncodeUpload for one field: letters stand for
// themselves, "%XX" (two hexadecimal digits) is the byte XX. Any other byte,
// a broken escape or an escaped zero byte gives nothing.
std::optional<std::string> DecodeField(std::string_view field);

// A number in the form "%d" writes: an optional "-", then "0" or digits
// without a leading zero, within 32 bits.
std::optional<int> PlainDecimal(std::string_view text);

// The colour count of a request's first field, which the game sends as the
// selector shows it ("5", "10"), unencoded; its encoded form counts the same.
// Nothing unless it is a plain decimal number.
std::optional<int> ColourCountField(std::string_view field);

inline constexpr int MinColourCount = 3;
inline constexpr int MaxColourCount = 10;
inline constexpr std::size_t MaxNameBytes = 89;
inline constexpr std::size_t MaxEmailBytes = 129;
inline constexpr std::size_t MaxOrganisationBytes = 1024;
// The game sends this for an empty name; its check value counts the stored,
// empty name, so both lengths are accepted for it.
inline constexpr std::string_view MissingName = "Missing";

// One row as the server keeps it: the texts in UTF-8.
struct TScoreRow {
    int ColourCount = 0;
    std::string Organisation;
    std::string Name;
    std::string Email;
    int Score = 0;
    int Level = 0;
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int CheckValue = 0;

    // "YYYY-MM-DD hh:mm:ss", which sorts as the time does.
    std::string PlayedAt() const;
};

// An unfilled row of the game's table (year 0, score 0): answered, not kept.
struct TEmptyRow {};

// Why an upload is refused, as the reason phrase of a 400 answer.
struct TRefusal {
    std::string Reason;
};

using TUploadReading = std::variant<TScoreRow, TEmptyRow, TRefusal>;

// Reads and checks the thirteen fields of an upload: the colour count, the
// organisation, then date and time, score, level, name, e-mail address and
// check value. The game sends a "?" in a text as it is, so up to
// MaxExtraMarks more fields are read by trying each way they could stand in
// the organisation, the name or the e-mail address: the one way that reads
// as an upload (or as the empty row) is the upload.
TUploadReading ReadUpload(const std::vector<std::string_view>& fields);

// The fields a request has for each kind.
inline constexpr std::size_t PageFields = 1;
inline constexpr std::size_t OrganisationPageFields = 2;
inline constexpr std::size_t UploadFields = 13;
// The "?" a name, an e-mail address and an organisation may hold between them.
inline constexpr std::size_t MaxExtraMarks = 8;
// Where the e-mail address stands among an upload's fields (from 0).
inline constexpr std::size_t EmailField = 11;

// The request target with the e-mail address of an upload left out, for the log:
// every field from the twelfth on becomes "-" but the last of thirteen or more
// (the check value), so no address shows even when a "?" in a name shifted it.
std::string TargetForLog(std::string_view target);

// The address of a table's page: "/cgi-brenmoor/HighScore?5" or, for one
// organisation, "...?5?Chess%20Club" with the game's encoding (and "?" escaped).
std::string PageAddress(int colourCount, const std::optional<std::string>& organisation = std::nullopt);
