/*
 * Reads an upload, a query of fields parted by "?", into a game's row, an empty row or a refusal
 * with its reason, and writes addresses and log lines of the same form. SplitFields cuts the
 * query; ReadUpload checks the number of fields and the colour count, undoes the escapes and hands
 * the texts to ReadTexts, or to ReadSplit when there are extra "?". Lengths and the check value
 * are judged on the bytes as sent; the conversion from Windows-1252 comes last, when the row is
 * made.
 */
#include "server/Protocol.h"

#include "rules/CheckValue.h"
#include "rules/Upload.h"
#include "server/HexDigit.h"
#include "server/Windows1252.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

namespace {

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The numbers of an upload, in field order from the third field on.
struct TNumbers {
    int Year, Month, Day, Hour, Minute, Second, Score, Level;
};

bool IsRealDate(int year, int month, int day)
{
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= Days[month - 1] + (month == 2 && leap ? 1 : 0);
}

// The game's clock is the player's: any real date of a four-digit year.
bool IsRealTime(const TNumbers& n)
{
    return n.Year >= 1000 && n.Year <= 9999 && IsRealDate(n.Year, n.Month, n.Day) && n.Hour >= 0
        && n.Hour <= 23 && n.Minute >= 0 && n.Minute <= 59 && n.Second >= 0 && n.Second <= 59;
}

bool CheckValueFits(const TNumbers& n, std::size_t nameLength, int colourCount, int checkValue)
{
    // The name counts by its length in bytes as sent, before FromWindows1252; the seconds are not
    // among the fields.
    const TCheckFields fields{n.Score, n.Level, static_cast<std::int32_t>(nameLength), n.Year, n.Month, n.Day,
                              n.Hour,  n.Minute, colourCount};
    return CheckValue(fields) == checkValue;
}

const TRefusal Malformed{"Malformed entry"};

}

// The parts are padded with zeros, so for the years IsRealTime lets through, the order of the
// texts is the order in time.
std::string TScoreRow::PlayedAt() const
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", Year, Month, Day, Hour, Minute, Second);
    return text;
}

// The views point into the query, which must outlive them. "5?" gives "5" and an empty field, an
// empty query no field at all.
std::vector<std::string_view> SplitFields(std::string_view query)
{
    std::vector<std::string_view> fields;
    if (query.empty())
        return fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t mark = query.find('?', start);
        fields.push_back(query.substr(start, mark == std::string_view::npos ? std::string_view::npos : mark - start));
        if (mark == std::string_view::npos)
            return fields;
        start = mark + 1;
    }
}

// Letters may stand as they are; any other byte must come as "%" and two hex digits. "Bo%20Ek"
// gives "Bo Ek", while a bare digit or space, a cut-off "%4" or a zero byte "%00" fails the whole
// field.
std::optional<std::string> DecodeField(std::string_view field)
{
    std::string bytes;
    bytes.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (IsLetter(c)) {
            bytes.push_back(c);
            continue;
        }
        if (c != '%' || i + 2 >= field.size())
            return std::nullopt;
        const int high = HexDigit(field[i + 1]);
        const int low = HexDigit(field[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return std::nullopt;
        bytes.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return bytes;
}

// Accepts one spelling for each number: "0", "7" and "-12" pass; "", "+7", "007" and "-0" do not.
std::optional<int> PlainDecimal(std::string_view text)
{
    const std::string_view digits = !text.empty() && text.front() == '-' ? text.substr(1) : text;
    if (digits.empty() || digits.size() > 10 || (digits.front() == '0' && (digits.size() > 1 || digits != text)))
        return std::nullopt;
    for (const char c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    // Ten digits fit in 64 bits, so the reading cannot overflow. The range is checked after the
    // sign, so "-2147483648" passes and "2147483648" does not.
    std::int64_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits != text)
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

std::optional<int> ColourCountField(std::string_view field)
{
    // Both "7" and "%37" mean seven; DecodeField alone would refuse the bare digit. The range is
    // left to ReadUpload.
    if (const std::optional<int> plain = PlainDecimal(field))
        return plain;
    const std::optional<std::string> decoded = DecodeField(field);
    return decoded ? PlainDecimal(*decoded) : std::nullopt;
}

namespace {

// The fields after the colour count, unescaped: organisation, year, month, day,
// hour, minute, second, score, level, name, e-mail, check value.
std::optional<std::vector<std::string>> DecodedTexts(const std::vector<std::string_view>& fields)
{
    std::vector<std::string> texts;
    for (std::size_t i = 1; i < fields.size(); ++i) {
        std::optional<std::string> decoded = DecodeField(fields[i]);
        if (!decoded)
            return std::nullopt;
        texts.push_back(std::move(*decoded));
    }
    return texts;
}

// The row's numbers from the year to the level, each a plain decimal.
std::optional<TNumbers> RowNumbers(const std::vector<std::string>& texts)
{
    int numbers[8];
    for (int i = 0; i < 8; ++i) {
        // texts[0] is the organisation; texts[1] to texts[8] are the year to the level.
        const std::optional<int> number = PlainDecimal(texts[1 + i]);
        if (!number)
            return std::nullopt;
        numbers[i] = *number;
    }
    return TNumbers{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5], numbers[6], numbers[7]};
}

// Why a row whose fields all read is refused, if it is.
std::optional<TRefusal> RowRefusal(const TNumbers& n, const std::vector<std::string>& texts, int colourCount,
                                   int checkValue)
{
    // The first test that fails gives the reason. The name's length is bounded before
    // CheckValueFits narrows it to 32 bits.
    const std::string& name = texts[9];
    if (name.size() > MaxNameBytes)
        return TRefusal{"Name too long"};
    if (texts[10].size() > MaxEmailBytes)
        return TRefusal{"E-mail address too long"};
    if (texts[0].size() > MaxOrganisationBytes)
        return TRefusal{"Organisation too long"};
    if (!IsRealTime(n))
        return TRefusal{"Bad date"};
    if (n.Score < 0)
        return TRefusal{"Bad score"};
    if (n.Level < 1)
        return TRefusal{"Bad level"};
    // A row named MissingName also passes with a check value made for a name of length 0.
    const bool fits = CheckValueFits(n, name.size(), colourCount, checkValue)
        || (name == MissingName && CheckValueFits(n, 0, colourCount, checkValue));
    if (!fits)
        return TRefusal{"Bad check value"};
    return std::nullopt;
}

// The upload of the twelve decoded texts after the colour count.
TUploadReading ReadTexts(int colourCount, const std::vector<std::string>& texts)
{
    const std::optional<TNumbers> n = RowNumbers(texts);
    const std::optional<int> checkValue = PlainDecimal(texts[11]);
    if (!n || !checkValue)
        return Malformed;
    // Tested before RowRefusal, which would refuse the year 0 as a bad date.
    if (n->Year == 0 && n->Score == 0)
        return TEmptyRow{};
    if (const std::optional<TRefusal> refusal = RowRefusal(*n, texts, colourCount, *checkValue))
        return *refusal;
    return TScoreRow{colourCount,  FromWindows1252(texts[0]), FromWindows1252(texts[9]), FromWindows1252(texts[10]),
                     n->Score,     n->Level,                  n->Year,                   n->Month,
                     n->Day,       n->Hour,                   n->Minute,                 n->Second,
                     *checkValue};
}

// The twelve texts when the organisation, the name and the e-mail address
// each hold that many of the extra "?": their decoded parts joined by "?".
std::vector<std::string> Joined(const std::vector<std::string>& decoded, std::size_t inOrganisation,
                                std::size_t inName, std::size_t inEmail)
{
    // The three counts must add up to the number of texts beyond twelve, or take would read past
    // the end or leave some over. With 13 texts and one mark in the organisation, "A" and "B"
    // become "A?B" and the later texts move up one place.
    std::vector<std::string> texts;
    std::size_t at = 0;
    const auto take = [&](std::size_t marks) {
        std::string text = decoded[at++];
        for (std::size_t i = 0; i < marks; ++i)
            text += '?' + decoded[at++];
        texts.push_back(std::move(text));
    };
    take(inOrganisation);
    for (int number = 0; number < 8; ++number)
        take(0);
    take(inName);
    take(inEmail);
    take(0);
    return texts;
}

// The one reading among every way the extra "?" could stand in the three
// texts that is an upload, or the game's empty row; readings as the empty row
// count once.
TUploadReading ReadSplit(int colourCount, const std::vector<std::string>& decoded)
{
    // Needs at least UploadFields - 1 texts, which ReadUpload ensures; with fewer the unsigned
    // difference would wrap round.
    const std::size_t extra = decoded.size() + 1 - UploadFields;
    std::optional<TScoreRow> found;
    int rows = 0;
    bool empty = false;
    // The e-mail address gets the marks left over: two extra ones give 3 + 2 + 1 = 6 ways. A wrong
    // split shifts the number fields or changes the name's length, which lets ReadTexts turn it
    // down.
    for (std::size_t inOrganisation = 0; inOrganisation <= extra; ++inOrganisation)
        for (std::size_t inName = 0; inOrganisation + inName <= extra; ++inName) {
            TUploadReading reading =
                ReadTexts(colourCount, Joined(decoded, inOrganisation, inName, extra - inOrganisation - inName));
            empty = empty || std::holds_alternative<TEmptyRow>(reading);
            if (auto* row = std::get_if<TScoreRow>(&reading)) {
                found = std::move(*row);
                ++rows;
            }
        }
    // Two rows, or a row beside an empty one, leave open what was sent, so neither is taken.
    if (rows == 1 && !empty)
        return *found;
    if (rows == 0 && empty)
        return TEmptyRow{};
    return TRefusal{"Wrong number of fields"};
}

}

TUploadReading ReadUpload(const std::vector<std::string_view>& fields)
{
    // The upper bound also limits how many splits ReadSplit tries.
    if (fields.size() < UploadFields || fields.size() > UploadFields + MaxExtraMarks)
        return TRefusal{"Wrong number of fields"};
    const std::optional<int> colourCount = ColourCountField(fields[0]);
    if (!colourCount)
        return Malformed;
    if (*colourCount < MinColourCount || *colourCount > MaxColourCount)
        return TRefusal{"Unknown colour count"};
    const std::optional<std::vector<std::string>> texts = DecodedTexts(fields);
    if (fields.size() == UploadFields)
        return texts ? ReadTexts(*colourCount, *texts) : Malformed;
    return texts ? ReadSplit(*colourCount, *texts) : TRefusal{"Wrong number of fields"};
}

std::string TargetForLog(std::string_view target)
{
    const std::size_t mark = target.find('?');
    if (mark == std::string_view::npos)
        return std::string(target);
    const std::vector<std::string_view> fields = SplitFields(target.substr(mark + 1));
    std::string logged(target.substr(0, mark));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        logged += '?';
        // With fewer fields than an upload has, the last may be a piece of the e-mail address and
        // is treated like the rest; from UploadFields on it is the check value and stays readable.
        const bool checkValue = fields.size() >= UploadFields && i + 1 == fields.size();
        const bool hidden = i >= EmailField && !checkValue;
        logged += hidden ? std::string_view("-") : fields[i];
    }
    // SplitFields gives nothing for an empty query, so the target's own "?" is put back here.
    if (fields.empty())
        logged += '?';
    return logged;
}

std::string PageAddress(int colourCount, const std::optional<std::string>& organisation)
{
    std::string address = std::string(ScriptPath) + "?" + std::to_string(colourCount);
    // An organisation that is set but empty leaves a closing "?", so its address differs from that
    // of the whole table.
    if (organisation) {
        address += '?';
        // A bare "?" would part the field in two, so it goes as "%3F", which DecodeField reads
        // back as 3 * 16 + 15 = 63, the same character.
        for (const char c : EncodeUpload(ToWindows1252(*organisation)))
            address += c == '?' ? std::string("%3F") : std::string(1, c);
    }
    return address;
}
