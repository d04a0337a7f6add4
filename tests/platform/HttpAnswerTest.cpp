/*
 * Checks the reader that judges an HTTP answer from its head alone. Bytes go in through Receive,
 * the end of the connection through Closed, and Done and Failure then tell the outcome. A table of
 * answers is fed both whole and byte by byte, since the result must not depend on how the network
 * splits them. The remaining tests cover the bound on the head: how much may be held, what counts
 * towards it, and that nothing is added once the outcome is known.
 */
#include "platform/HttpAnswer.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

// The outcome as a Get reports it: "" for success, "open" while undecided.
std::string Outcome(const THttpAnswer& answer)
{
    // Done is asked first, since a lack of failure reads as "" and would make an undecided answer
    // look like a success.
    return !answer.Done() ? "open" : answer.Failure().value_or("");
}

// One answer and the outcome it must have. Name also becomes part of the test's name, so it may
// hold only letters, digits and underscores, and must be unique in the table.
struct TAnswerCase {
    const char* Name;
    std::string Bytes;
    // The server ends the connection after the bytes.
    bool Closes;
    std::string Reason;
};

// GoogleTest prints a parameter through this operator; without it, a failure would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const TAnswerCase& answer)
{
    return out << answer.Name;
}

class AnAnswer : public testing::TestWithParam<TAnswerCase> {
protected:
    // Feeds the case's bytes in pieces of the given size, the last one shorter where substr runs
    // out. The size must not be zero, or the loop would never advance. With no bytes at all,
    // Receive is not called and only Closed can decide the outcome.
    THttpAnswer Read(std::size_t chunk) const
    {
        THttpAnswer answer;
        const std::string& bytes = GetParam().Bytes;
        for (std::size_t at = 0; at < bytes.size(); at += chunk)
            answer.Receive(std::string_view(bytes).substr(at, chunk));
        if (GetParam().Closes)
            answer.Closed();
        return answer;
    }
};

TEST_P(AnAnswer, EndsWithItsReasonWhetherItArrivesWholeOrByteByByte)
{
    // A piece longer than all the bytes delivers them in one call.
    EXPECT_EQ(Outcome(Read(GetParam().Bytes.size() + 1)), GetParam().Reason);
    // Single bytes split each line end and number, so the reader has to keep an unfinished head
    // between calls.
    EXPECT_EQ(Outcome(Read(1)), GetParam().Reason);
}

const std::string NotHttp = "The server's answer is not HTTP";
const std::string InvalidStatus = "The server's answer has an invalid status";
const std::string InvalidLine = "The server's answer has an invalid header line";
const std::string InvalidLength = "The server's answer has an invalid Content-Length";

// Success is decided at the blank line that ends the head: a body cut to 2 of 10 bytes still
// counts as success. Interim answers such as 100 and 102 are passed over, so a close after one of
// them is a close without an answer. Header lines are checked before the status counts, which is
// why a 404 with a bad Content-Length reports the length. Blanks around a value are dropped, but a
// folded "5" and "6" do not make one number.
INSTANTIATE_TEST_SUITE_P(
    Answers, AnAnswer,
    testing::Values(
        TAnswerCase{"OkWithItsBody", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false, ""},
        TAnswerCase{"OkChunkedAndKeptOpen", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", false,
                    ""},
        TAnswerCase{"OkWithItsBodyCutShort", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nok", true, ""},
        TAnswerCase{"NoContentOfHttp10", "HTTP/1.0 204\r\n\r\n", false, ""},
        TAnswerCase{"ContinueThenOk", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n\r\n", false, ""},
        TAnswerCase{"TwoInterimAnswersThenNotFound",
                    "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\nX: y\r\n\r\n"
                    "HTTP/1.1 404 Not Found\r\n\r\n",
                    false, "Not Found"},
        TAnswerCase{"ContinueThenClose", "HTTP/1.1 100 Continue\r\n\r\n", true,
                    "The server closed the connection without an answer"},
        TAnswerCase{"ContinueKeptOpen", "HTTP/1.1 100 Continue\r\n\r\n", false, "open"},
        TAnswerCase{"NothingThenClose", "", true, "The server closed the connection without an answer"},
        TAnswerCase{"HeadCutOff", "HTTP/1.1 200 OK\r\nContent-Le", true, "The server's answer was cut off"},
        TAnswerCase{"HeadCutOffAfterContinue", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 2", true,
                    "The server's answer was cut off"},
        TAnswerCase{"ServerError", "HTTP/1.1 500 Internal Server Error\r\n\r\n", false, "Internal Server Error"},
        TAnswerCase{"NotFoundWithoutReason", "HTTP/1.1 404\r\n\r\n", false, "HTTP status 404"},
        TAnswerCase{"NotHttp", "SSH-2.0-OpenSSH_9.2\r\n\r\n", false, NotHttp},
        TAnswerCase{"NoSpaceBeforeTheStatus", "HTTP/1.1200 OK\r\n\r\n", false, NotHttp},
        TAnswerCase{"EmptyHead", "\r\n\r\n", false, NotHttp},
        TAnswerCase{"NegativeStatus", "HTTP/1.1 -200 OK\r\n\r\n", false, InvalidStatus},
        TAnswerCase{"TwoDigitStatus", "HTTP/1.1 20 OK\r\n\r\n", false, InvalidStatus},
        TAnswerCase{"FourDigitStatus", "HTTP/1.1 2000 OK\r\n\r\n", false, InvalidStatus},
        TAnswerCase{"StatusAbove599", "HTTP/1.1 600 OK\r\n\r\n", false, InvalidStatus},
        TAnswerCase{"StatusBelow100", "HTTP/1.1 099 OK\r\n\r\n", false, InvalidStatus},
        TAnswerCase{"NegativeStatusAfterContinue", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 -1 X\r\n\r\n", false,
                    InvalidStatus},
        TAnswerCase{"ContentLengthMinusOne", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false,
                    InvalidLength},
        TAnswerCase{"ContentLengthInCapitals", "HTTP/1.1 200 OK\r\nCONTENT-LENGTH: 1e3\r\n\r\n", false,
                    InvalidLength},
        TAnswerCase{"ContentLengthEmpty", "HTTP/1.1 200 OK\r\nContent-Length:\r\n\r\n", false, InvalidLength},
        TAnswerCase{"ContentLengthWithBlanks", "HTTP/1.1 200 OK\r\nContent-Length: \t12 \r\n\r\n", false, ""},
        TAnswerCase{"ContentLengthFoldedIntoTwoNumbers", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n 6\r\n\r\n", false,
                    InvalidLength},
        TAnswerCase{"FoldedField", "HTTP/1.1 200 OK\r\nX-Note: a\r\n\tb\r\n\r\n", false, ""},
        TAnswerCase{"FoldBeforeAnyField", "HTTP/1.1 200 OK\r\n x\r\n\r\n", false, InvalidLine},
        TAnswerCase{"LineWithoutColon", "HTTP/1.1 200 OK\r\nNo colon here\r\n\r\n", false, InvalidLine},
        TAnswerCase{"BlankInAName", "HTTP/1.1 200 OK\r\nContent-Length : 5\r\n\r\n", false, InvalidLine},
        TAnswerCase{"EmptyName", "HTTP/1.1 200 OK\r\n: 5\r\n\r\n", false, InvalidLine},
        TAnswerCase{"BareLineFeedHidingAField", "HTTP/1.1 200 OK\r\nX: y\nContent-Length: -1\r\n\r\n", false,
                    InvalidLine},
        TAnswerCase{"ErrorWithAFaultyField", "HTTP/1.1 404 Not Found\r\nContent-Length: x\r\n\r\n", false,
                    InvalidLength}),
    [](const testing::TestParamInfo<TAnswerCase>& info) { return std::string(info.param.Name); });

// "HTTP/1.1 200 OK\r\n" and then fields, "X: yyy...\r\n", up to size bytes.
std::string HeadWithoutEnd(std::size_t size)
{
    // The status line takes 17 bytes and each field 66. For 16384 bytes the loop stops at 17 + 248
    // * 66 = 16385, and the cut then drops the final line feed. No blank line ever appears, so the
    // head stays open.
    std::string head = "HTTP/1.1 200 OK\r\n";
    while (head.size() < size)
        head += "X: " + std::string(61, 'y') + "\r\n";
    return head.substr(0, size);
}

TEST(HttpAnswer, AnEndlessHeadIsTooLongOnceTheBoundIsHeldAndNoMoreIsKept)
{
    THttpAnswer answer;
    const std::string chunk = HeadWithoutEnd(16 * 1024);
    std::size_t received = 0;
    // The second condition only ends the test if the reader never decides; the check of received
    // below would then fail.
    while (!answer.Done() && received < 64 * THttpAnswer::MaxHeadBytes) {
        answer.Receive(chunk);
        received += chunk.size();
        ASSERT_LE(answer.Buffered(), THttpAnswer::MaxHeadBytes);
    }
    EXPECT_EQ(Outcome(answer), "Answer header too long");
    // Equality needs a bound that is a multiple of the 16 KiB chunk. It shows that an unfinished
    // head fails as soon as the bound is reached, not one chunk later.
    EXPECT_EQ(received, THttpAnswer::MaxHeadBytes);
    answer.Receive(chunk);
    EXPECT_EQ(answer.Buffered(), THttpAnswer::MaxHeadBytes);
}

TEST(HttpAnswer, AHeadOfExactlyTheBoundIsReadAndOneByteMoreIsTooLong)
{
    for (const std::size_t size : {THttpAnswer::MaxHeadBytes, THttpAnswer::MaxHeadBytes + 1}) {
        THttpAnswer answer;
        // The four bytes of the ending count too, so the head is exactly size bytes long. The
        // first line end closes whatever field the cut fell in.
        answer.Receive(HeadWithoutEnd(size - 4) + "\r\n\r\n");
        EXPECT_EQ(Outcome(answer), size == THttpAnswer::MaxHeadBytes ? "" : "Answer header too long") << size;
    }
}

// Endless "100 Continue" answers are one endless head.
TEST(HttpAnswer, InterimAnswersCountTowardsTheBound)
{
    THttpAnswer answer;
    std::size_t received = 0;
    // Each interim answer is 25 bytes long and complete in itself, so a count that started again
    // after each one would never reach the bound.
    for (; !answer.Done() && received <= THttpAnswer::MaxHeadBytes; received += 25)
        answer.Receive("HTTP/1.1 100 Continue\r\n\r\n");
    EXPECT_EQ(Outcome(answer), "Answer header too long");
}

TEST(HttpAnswer, BytesAfterTheOutcomeAreNotKept)
{
    THttpAnswer answer;
    answer.Receive("HTTP/1.1 200 OK\r\n\r\nbody");
    // Taken after the outcome, so the test does not depend on whether "body", which came along
    // with the head, was kept.
    const std::size_t held = answer.Buffered();
    answer.Receive(std::string(100000, 'b'));
    // A close after the outcome must not turn the success into an answer that was cut off.
    answer.Closed();
    EXPECT_EQ(Outcome(answer), "");
    EXPECT_EQ(answer.Buffered(), held);
}

}
