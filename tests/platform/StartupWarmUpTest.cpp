/*
 * Checks that PutStartupNoticeLast moves the startup notice to the end of the process's
 * environment without reordering the rest, and changes nothing when there is no notice.
 */
#include "platform/StartupWarmUp.h"

#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr char Notice[] = "DESKTOP_STARTUP_ID";
constexpr char After[] = "BLOKKARI_SET_AFTER_THE_NOTICE";

// Copies the "NAME=value" strings in the order of environ, which ends with a null pointer. Being
// copies, a list taken before a call can be compared after it.
std::vector<std::string> Environment()
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry)
        entries.emplace_back(*entry);
    return entries;
}

class StartupNotice : public testing::Test {
protected:
    ~StartupNotice() override
    {
        qunsetenv(Notice);
        qunsetenv(After);
    }
};

TEST_F(StartupNotice, IsPutLastWithItsValueAndTheOthersKeepTheirOrder)
{
    qputenv(Notice, QByteArrayLiteral("launcher-42_TIME1"));
    qputenv(After, QByteArrayLiteral("1"));
    std::vector<std::string> others = Environment();
    std::erase(others, "DESKTOP_STARTUP_ID=launcher-42_TIME1");
    // Makes sure that the notice is not last already; otherwise the case would pass without any
    // move.
    ASSERT_EQ(others.back(), "BLOKKARI_SET_AFTER_THE_NOTICE=1");

    PutStartupNoticeLast();

    std::vector<std::string> entries = Environment();
    EXPECT_EQ(entries.back(), "DESKTOP_STARTUP_ID=launcher-42_TIME1");
    entries.pop_back();
    EXPECT_EQ(entries, others);
}

TEST_F(StartupNotice, WithoutANoticeTheEnvironmentStaysAsItIs)
{
    const std::vector<std::string> before = Environment();
    PutStartupNoticeLast();
    EXPECT_EQ(Environment(), before);
}

}
