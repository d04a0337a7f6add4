#include "rules/TRandomSource.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

class SameAsRand : public testing::TestWithParam<unsigned> {};

// The numbers a seed gave through srand and rand are the numbers it gives
// here, so that the fields of a seed stay what they were.
TEST_P(SameAsRand, ForTheSameSeed)
{
    std::srand(GetParam());
    TRandomSource random(GetParam());
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(random.Next(), std::rand()) << "number " << i;
}

// Zero counts as one; seeds past the signed range start from a negative word.
INSTANTIATE_TEST_SUITE_P(Seeds, SameAsRand, testing::Values(0u, 1u, 7u, 127773u, 20240609u, 1718000000u,
                                                            2147483647u, 2147483648u, 3000000000u, 4294967295u));

TEST(RandomSource, UnseededStartsAsSeedOneAndSeedingStartsOver)
{
    TRandomSource unseeded;
    TRandomSource one(1);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(unseeded.Next(), one.Next());
    TRandomSource again(99);
    const int first = again.Next();
    again.Next();
    again.Seed(99);
    EXPECT_EQ(again.Next(), first);
}

TEST(RandomSource, BelowIsTheNextNumberModuloTheCount)
{
    TRandomSource random(5);
    TRandomSource same(5);
    for (const int count : {1, 3, 9, 10, 281}) {
        const int below = random.Below(count);
        EXPECT_EQ(below, same.Next() % count);
        EXPECT_GE(below, 0);
        EXPECT_LT(below, count);
    }
}

}
