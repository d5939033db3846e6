#include "common/Ticks.h"

#include <gtest/gtest.h>

using common::Tick;
using common::tickDiff;

TEST(Ticks, DifferenceAcrossWraps) {
    const struct {
        Tick later, earlier;
        std::int32_t diff;
    } cases[] = {
        {1500, 1000, 500},
        {1000, 1500, -500},
        {0x80000010u, 0x7FFFFFF0u, 0x20},  // signed 2^31 wrap
        {0x00000010u, 0xFFFFFFF0u, 0x20},  // unsigned 2^32 wrap
        {0xFFFFFFF0u, 0x00000010u, -0x20}, // earlier after the wrap is "in the future"
        {5, 5, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tickDiff(c.later, c.earlier), c.diff) << c.later << " - " << c.earlier;
}
