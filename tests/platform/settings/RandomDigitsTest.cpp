#include "platform/settings/RandomDigits.h"

#include <gtest/gtest.h>

#include <array>

TEST(RandomDigits, EveryDigitEquallyLikely) {
    const QString digits = platform::settings::randomDecimalDigits(20000);
    ASSERT_EQ(digits.size(), 20000);
    std::array<int, 10> counts{};
    for (QChar c : digits) {
        ASSERT_TRUE(c >= u'0' && c <= u'9');
        ++counts[c.unicode() - u'0'];
    }
    // 2000 expected per digit, standard deviation about 42: a digit at half or one and a half
    // times its share means a biased draw.
    for (int d = 0; d < 10; ++d) {
        EXPECT_GT(counts[d], 1700) << d;
        EXPECT_LT(counts[d], 2300) << d;
    }
}
