#pragma once

#include <array>
#include <cstdint>

// The one random source the game deals its fields and picks its reveals
// from. Its numbers are those of the C library's rand() after srand() with the
// same seed (the additive feedback generator of 31 words), so that a seed deals
// the fields and reveals it always dealt; unseeded it starts as rand() does.
class TRandomSource {
public:
    explicit TRandomSource(unsigned seed = 1) { Seed(seed); }

    void Seed(unsigned seed);
    // The next number, 0 .. 2^31 - 1.
    int Next();
    // The next number modulo the count, as rand() % count.
    int Below(int count) { return Next() % count; }

private:
    static constexpr int Words = 31;
    static constexpr int Separation = 3;

    std::array<std::uint32_t, Words> FState{};
    int FFront = Separation;
    int FRear = 0;
};
