/*
 * Checks conversions between numbers, texts and truth values against tables of inputs and expected
 * results. The strict conversions report bad input by throwing a RuntimeError, and a small helper
 * turns that into its number so it can be compared like a result. Others never fail in these
 * cases: they read as much as they can or fall back to a given default. Many rows sit right at a
 * limit or a half, where a different rounding or width would show.
 */
#include "common/Conversions.h"
#include "common/RuntimeError.h"

#include <gtest/gtest.h>

using namespace common;

namespace {

// Returns 0 when the call throws nothing, so an expected error that does not occur fails the
// comparison. Other exception types are not caught here.
int errorNumber(auto&& call) {
    try {
        call();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}

} // namespace

// An exact half goes to the even neighbour: 1.5 and 2.5 both give 2, and -2.5 gives -2. Adding a
// half and cutting off would turn 2.5 into 3.
TEST(Conversions, RoundsHalfToEven) {
    const struct {
        double in;
        int out;
    } cases[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},    {-0.5, 0}, {-1.5, -2},
                 {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {3.5, 4},  {52.0, 52}};
    for (const auto& c : cases) {
        EXPECT_EQ(toInt32(c.in), c.out) << c.in;
        EXPECT_EQ(toInt16(c.in), c.out) << c.in;
    }
}

// The range is tested after rounding. 32767.4 becomes 32767 and fits, while 32767.5 goes to the
// even 32768 and overflows.
TEST(Conversions, RangeErrorsAt16And32Bits) {
    EXPECT_EQ(toInt16(32767.4), 32767);
    EXPECT_EQ(toInt16(-32768.5), -32768); // half to even stays inside
    EXPECT_EQ(errorNumber([] { toInt16(32767.5); }), ErrOverflow);
    EXPECT_EQ(errorNumber([] { toInt16(-32769.0); }), ErrOverflow);
    EXPECT_EQ(toInt32(2147483647.0), 2147483647);
    EXPECT_EQ(errorNumber([] { toInt32(2147483647.5); }), ErrOverflow);
    EXPECT_EQ(errorNumber([] { toInt32(-2147483649.0); }), ErrOverflow);
}

// Blanks around the number and leading zeros are accepted, and fractions round as above, so "2.5"
// gives 2. Empty text is a type mismatch here, not 0 as with Val.
TEST(Conversions, TextToInteger) {
    EXPECT_EQ(toInt32(QStringLiteral(" 42 ")), 42);
    EXPECT_EQ(toInt32(QStringLiteral("-7")), -7);
    EXPECT_EQ(toInt32(QStringLiteral("2.5")), 2);
    EXPECT_EQ(toInt32(QStringLiteral("00065536")), 65536);
    EXPECT_EQ(toInt16(QStringLiteral("32767")), 32767);
    EXPECT_EQ(errorNumber([] { toInt16(QStringLiteral("65536")); }), ErrOverflow);
    EXPECT_EQ(errorNumber([] { toInt32(QStringLiteral("99999999999")); }), ErrOverflow);
    EXPECT_EQ(errorNumber([] { toInt32(QStringLiteral("abc")); }), ErrTypeMismatch);
    EXPECT_EQ(errorNumber([] { toInt32(QString()); }), ErrTypeMismatch);
}

// Blanks are skipped even between digits, so " 1 2 3" reads as 123. An exponent without digits is
// left out, and "&hFFFF" is taken as a signed 16-bit value, -1.
TEST(Conversions, ValReadsTheLeadingNumber) {
    const struct {
        const char* in;
        double out;
    } cases[] = {{"", 0},        {"abc", 0},   {"12abc", 12},      {" 1 2 3", 123}, {"-4.5x", -4.5},
                 {"3.2.1", 3.2}, {"+8", 8},    {"1e3", 1000},      {"1E", 1},       {"&HFF", 255},
                 {"&hFFFF", -1}, {"&O17", 15}, {"6000\r\n", 6000}, {".5", 0.5},     {"-", 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Val(QString::fromLatin1(c.in)), c.out) << c.in;
    // A NUL ends the number like any other character that cannot continue it.
    EXPECT_DOUBLE_EQ(Val(QString(QStringLiteral("12") + QChar(0) + QStringLiteral("3"))), 12);
}

// Stricter than Val: the whole text must be a number with at least one digit, blanks may stand
// only around it, and an exponent is refused.
TEST(Conversions, IsNumeric) {
    const struct {
        const char* in;
        bool out;
    } cases[] = {{"0", true},    {" 12 ", true},   {"-5", true},   {"+5", true},   {"1.5", true},
                 {".5", true},   {"5.", true},     {"", false},    {" ", false},   {"-", false},
                 {".", false},   {"1.2.3", false}, {"12a", false}, {"a12", false}, {"1 2", false},
                 {"1e3", false}, {"--1", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsNumeric(QString::fromLatin1(c.in)), c.out) << '"' << c.in << '"';
}

// The second argument is returned when the text is not understood, as with "maybe". The readable
// texts are paired with the opposite default, so falling back would be noticed.
TEST(Conversions, BooleanTexts) {
    EXPECT_EQ(toBasicBool(true), -1);
    EXPECT_EQ(toBasicBool(false), 0);
    EXPECT_TRUE(parseBool(QStringLiteral("True"), false));
    EXPECT_TRUE(parseBool(QStringLiteral("true"), false));
    EXPECT_FALSE(parseBool(QStringLiteral("False"), true));
    EXPECT_TRUE(parseBool(QStringLiteral("1"), false));
    EXPECT_TRUE(parseBool(QStringLiteral("-1"), false));
    EXPECT_FALSE(parseBool(QStringLiteral("0"), true));
    EXPECT_TRUE(parseBool(QStringLiteral("maybe"), true));
    EXPECT_FALSE(parseBool(QString(), false));
    EXPECT_EQ(boolDigit(true), QStringLiteral("1"));
    EXPECT_EQ(boolWord(false), QStringLiteral("False"));
}

// Negative values show their two's complement at the function's width: -1 gives eight digits from
// Hex and four from Hex16.
TEST(Conversions, Hex) {
    EXPECT_EQ(Hex(0), QStringLiteral("0"));
    EXPECT_EQ(Hex(255), QStringLiteral("FF"));
    EXPECT_EQ(Hex(0x10FF00), QStringLiteral("10FF00"));
    EXPECT_EQ(Hex(-1), QStringLiteral("FFFFFFFF"));
    EXPECT_EQ(Hex16(-1), QStringLiteral("FFFF"));
    EXPECT_EQ(Hex16(10), QStringLiteral("A"));
}
