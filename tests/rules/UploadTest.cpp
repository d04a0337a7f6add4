/*
 * Pins the text and the rules of the high-score upload: how bytes are escaped, how the common part
 * and the entry part join into one request, which server addresses are accepted and how they
 * split, and when a command line asks for an upload. Fields are separated by '?', the one
 * character besides letters that EncodeUpload lets through.
 */
#include "rules/CheckValue.h"
#include "rules/Upload.h"
#include "support/Entries.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

struct TEncodingCase {
    std::string Text;
    std::string Encoded;
};

class Encoding : public testing::TestWithParam<TEncodingCase> {};

TEST_P(Encoding, PassesLettersAndQuestionMarksAndEscapesEveryOtherByte)
{
    EXPECT_EQ(EncodeUpload(GetParam().Text), GetParam().Encoded);
}

// Digits are escaped too, and bytes from 0x80 up give two upper-case hex digits. The text with a
// zero byte needs its length of 4, or the string would end before its first character.
INSTANTIATE_TEST_SUITE_P(Texts, Encoding,
                         testing::Values(TEncodingCase{"AZaz?", "AZaz?"}, TEncodingCase{"1999", "%31%39%39%39"},
                                         TEncodingCase{"Chess Club", "Chess%20Club"},
                                         TEncodingCase{"a@b.c-d", "a%40b%2Ec%2Dd"}, TEncodingCase{"\xE9", "%E9"},
                                         TEncodingCase{std::string("\0\n\x7F\xFF", 4), "%00%0A%7F%FF"},
                                         TEncodingCase{"", ""}));

THighScoreEntry Entry(const char* name, const char* email)
{
    THighScoreEntry entry = SampleEntry(name, email);
    // The 5 is the colour count that the example request names in its common part.
    entry.CheckValue = CheckValue(CheckFieldsOf(entry, 5));
    return entry;
}

TEST(UploadRequestText, TheExampleEntryTravelsWithEveryDigitEncoded)
{
    // The colour count goes as it is, while the entry's numbers are escaped: %31%39%39%39 is 1999,
    // and %2D is the minus sign of the check value. The entry's own address, none, is sent and not
    // the second argument.
    const std::string url = UploadCommonPart("http://h/cgi-brenmoor/HighScore?", "5", "Chess Club")
        + UploadEntryPart(Entry("Bo Ek", "none"), "player@example.net");
    EXPECT_EQ(url, "http://h/cgi-brenmoor/HighScore?5?Chess%20Club?%31%39%39%39?%35?%33%31?%31%34?%35?%39?"
                   "%31%32%33%34?%32?Bo%20Ek?none?%2D%31%31%32%39%31%36%35%31%37");
}

TEST(UploadRequestText, EmptyTextsTakeTheirPlaceholders)
{
    EXPECT_EQ(UploadCommonPart("P?", "10", ""), "P?10?Unknown?");
    EXPECT_EQ(UploadCommonPart("P?", "3", " "), "P?3?%20?") << "only the empty text is replaced";
    // An entry of zeros sends %30 for its eight numbers, and the missing address is taken from the
    // second argument.
    const THighScoreEntry empty{};
    EXPECT_EQ(UploadEntryPart(empty, "x@y"), "%30?%30?%30?%30?%30?%30?%30?%30?Missing?x%40y?" + EncodeUpload(
                                                 std::to_string(empty.CheckValue)));
}

TEST(UploadRequestText, AQuestionMarkInANamePassesAsItStands)
{
    // The %32 ties the match to the place right after the entry's eighth number.
    EXPECT_NE(UploadEntryPart(Entry("a?b", "none"), "").find("%32?a?b?none?"), std::string::npos);
}

struct TAddressCase {
    const char* Text;
    bool Valid;
};

class ServerAddress : public testing::TestWithParam<TAddressCase> {};

TEST_P(ServerAddress, IsAHostOrAddressWithAnOptionalPort)
{
    EXPECT_EQ(IsServerAddress(GetParam().Text), GetParam().Valid) << GetParam().Text;
}

// Ports run from 1 to 65535, and an IPv6 address needs both brackets. A scheme, path, user name,
// space or line break makes the text invalid.
INSTANTIATE_TEST_SUITE_P(Texts, ServerAddress,
                         testing::Values(TAddressCase{"scores.example.org", true}, TAddressCase{"127.0.0.1:8080", true},
                                         TAddressCase{"[::1]:8080", true}, TAddressCase{"[::1]", true},
                                         TAddressCase{"host:65535", true}, TAddressCase{"", false},
                                         TAddressCase{"host:0", false}, TAddressCase{"host:65536", false},
                                         TAddressCase{"host:", false}, TAddressCase{"http://host", false},
                                         TAddressCase{"host/path", false}, TAddressCase{"user@host", false},
                                         TAddressCase{"host name", false}, TAddressCase{"-host", false},
                                         TAddressCase{"host\r\nX: y", false}, TAddressCase{"[::1", false}));

struct TAddressPartsCase {
    const char* Text;
    const char* Host;
    std::optional<std::uint16_t> Port;
};

class ServerAddressParts : public testing::TestWithParam<TAddressPartsCase> {};

TEST_P(ServerAddressParts, ComeApartIntoHostAndPort)
{
    const std::optional<TServerAddress> address = ParseServerAddress(GetParam().Text);
    ASSERT_TRUE(address) << GetParam().Text;
    EXPECT_EQ(address->Host, GetParam().Host);
    EXPECT_EQ(address->Port, GetParam().Port);
}

// The brackets aren't part of the host, and an address without a port gives none, not a default.
INSTANTIATE_TEST_SUITE_P(Texts, ServerAddressParts,
                         testing::Values(TAddressPartsCase{"scores.example.org", "scores.example.org", std::nullopt},
                                         TAddressPartsCase{"127.0.0.1:8080", "127.0.0.1", 8080},
                                         TAddressPartsCase{"[::1]:65535", "::1", 65535},
                                         TAddressPartsCase{"[fe80::1]", "fe80::1", std::nullopt}));

struct TCommandLineCase {
    std::vector<std::string> Arguments;
    std::optional<int> ColourCount;
};

class UploadStart : public testing::TestWithParam<TCommandLineCase> {};

TEST_P(UploadStart, TakesTheColourCountFromTheFifthCharacterFromTheEnd)
{
    EXPECT_EQ(UploadRequest(GetParam().Arguments), GetParam().ColourCount);
}

// The ending .bkx takes four characters, so hi4.bkx gives '4' and hi10.bkx gives '0', which stands
// for 10. The character needn't be a digit: 'X' gives 88 - 48 = 40. A lower-case ul, a name of
// four characters or a number of arguments other than two gives nothing.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, UploadStart,
    testing::Values(TCommandLineCase{{"UL", "/home/ann/hi4.bkx"}, 4}, TCommandLineCase{{"UL", "C:\\Tables\\hi10.bkx"}, 10},
                    TCommandLineCase{{"UL", "hiX.bkx"}, 'X' - '0'}, TCommandLineCase{{"UL", "7.bkx"}, 7},
                    TCommandLineCase{{"ul", "hi4.bkx"}, std::nullopt}, TCommandLineCase{{"UL"}, std::nullopt},
                    TCommandLineCase{{"UL", "hi4.bkx", "hi5.bkx"}, std::nullopt},
                    TCommandLineCase{{"UL", ".bkx"}, std::nullopt}, TCommandLineCase{{}, std::nullopt}));

}
