/*
 * Checks two input helpers that change their argument in place: a key filter that zeroes what it
 * rejects, and a number check that returns either the typed text or a default. Both run from
 * tables, and each row gives the argument's expected state after the call.
 */
#include "engine/SharedHelpers.h"
#include "common/RuntimeError.h"

#include <gtest/gtest.h>

namespace {

TEST(DigitKeyFilterTest, OnlyDigitsAndBackspacePass) {
    const struct {
        std::int16_t key;
        bool passes;
    } cases[] = {{8, true},    {'0', true},  {'5', true},   {'9', true},  {'/', false},
                 {':', false}, {'-', false}, {'.', false},  {'a', false}, {'Z', false},
                 {' ', false}, {13, false},  {27, false},   {9, false},   {127, false},
                 {0, false},   {-1, false},  {0x660, false}};
    for (const auto& c : cases) {
        std::int16_t key = c.key;
        engine::DigitKeyFilter(key);
        EXPECT_EQ(key, c.passes ? c.key : 0) << c.key;
    }
}

TEST(CheckNumberTextTest, ValueInRangeKeepsTheTextElseTheDefault) {
    // Result and text are checked apart because only the caller's text is cut. For "000000065536"
    // the whole number 65536 exceeds 65535, so the result is "80" while the text becomes
    // "00000006". A text in range comes back as typed, with its blanks and leading zeros.
    const struct {
        QString text;
        std::int32_t minimum, maximum, fallback;
        QString result;
        QString textAfter;
    } cases[] = {
        {"", 1, 99, 16, "16", ""},
        {"150", 1, 99, 16, "16", "150"},
        {"99", 1, 99, 16, "99", "99"},
        {"1", 1, 99, 16, "1", "1"},
        {"0", 1, 99, 16, "16", "0"},
        {"100", 1, 99, 16, "16", "100"},
        {"abc", 1, 99, 16, "16", "abc"},
        {"12a", 1, 99, 16, "16", "12a"},
        {" 42 ", 1, 99, 16, " 42 ", " 42 "},
        {"007", 1, 99, 16, "007", "007"},
        {"-5", -10, 10, 3, "-5", "-5"},
        // Halves go to the even neighbour: 0.5 is 0, 1.5 is 2.
        {"0.5", 1, 99, 16, "16", "0.5"},
        {"1.5", 2, 99, 16, "1.5", "1.5"},
        // Long texts are judged whole, though the caller's text is cut to 8 characters.
        {"123456789", 1, 99, 16, "16", "12345678"},
        {"000000065536", 1, 65535, 80, "80", "00000006"},
        {"000000065535", 1, 65535, 80, "000000065535", "00000006"},
        {"abcdefghij", 1, 99, 16, "16", "abcdefgh"},
    };
    for (const auto& c : cases) {
        // A copy, since the call may shorten it.
        QString text = c.text;
        EXPECT_EQ(engine::CheckNumberText(text, c.minimum, c.maximum, c.fallback).toStdString(),
                  c.result.toStdString())
            << c.text.toStdString();
        EXPECT_EQ(text.toStdString(), c.textAfter.toStdString()) << c.text.toStdString();
    }
}

TEST(CheckNumberTextTest, NumberBeyond32BitsRaises) {
    // Far above 2147483647, so it cannot be converted at all; this raises, whereas a convertible
    // number out of range gives the default.
    QString text = "99999999999";
    try {
        engine::CheckNumberText(text, 1, 99, 16);
        FAIL() << "no error raised";
    } catch (const common::RuntimeError& error) {
        EXPECT_EQ(error.number(), common::ErrOverflow);
    }
}

} // namespace
