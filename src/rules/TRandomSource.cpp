#include "rules/TRandomSource.h"

// The words start from the seed by the minimal standard generator
// (16807 x mod 2^31 - 1, in Schrage's steps on the seed as a signed word),
// and the first 310 numbers are thrown away.
void TRandomSource::Seed(unsigned seed)
{
    std::int32_t word = static_cast<std::int32_t>(seed == 0 ? 1 : seed);
    FState[0] = static_cast<std::uint32_t>(word);
    for (int i = 1; i < Words; ++i) {
        const std::int64_t high = word / 127773;
        const std::int64_t low = word % 127773;
        word = static_cast<std::int32_t>(16807 * low - 2836 * high);
        if (word < 0)
            word += 2147483647;
        FState[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(word);
    }
    FFront = Separation;
    FRear = 0;
    for (int i = 0; i < Words * 10; ++i)
        Next();
}

int TRandomSource::Next()
{
    std::uint32_t& front = FState[static_cast<std::size_t>(FFront)];
    front += FState[static_cast<std::size_t>(FRear)];
    const int result = static_cast<int>(front >> 1);
    FFront = (FFront + 1) % Words;
    FRear = (FRear + 1) % Words;
    return result;
}
