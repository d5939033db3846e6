/*
 * Checks the X10 code table and the hex text helpers that frames are built and read with. The
 * functions are called directly with tables of inputs and expected texts, so the tests share no
 * state and can run in any order. Numbers become text with the low byte first, two digits to a
 * byte. Many rows pin down odd input, such as empty text, odd digit counts, characters that are
 * not hex and values out of range.
 */
#include "homeautomation/HexText.h"
#include "common/RuntimeError.h"
#include "homeautomation/X10Codes.h"

#include <gtest/gtest.h>

using namespace homeautomation;

TEST(X10Codes, CodeTableAndItsInverse) {
    // Entry n - 1 is the code of house or unit n. The inverse gives the zero-based position as a
    // hex digit: code 2 belongs to 3 and comes back as "2".
    const int codes[16] = {6, 14, 2, 10, 1, 9, 5, 13, 7, 15, 3, 11, 0, 8, 4, 12};
    for (std::int16_t n = 1; n <= 16; ++n) {
        EXPECT_EQ(GetCode(n), codes[n - 1]) << n;
        EXPECT_EQ(CDevicecode(GetCode(n)), QString::number(n - 1, 16).toUpper()) << n;
    }
    // Numbers outside 1 to 16 fall back to 6, which is also the code of 1, so a caller cannot tell
    // the two apart.
    for (std::int16_t outside : {0, 17, -1, 32767})
        EXPECT_EQ(GetCode(outside), 6) << outside;
    // The text FFFE marks a value that is no code; hexTextValue reads it as -2.
    for (std::int16_t notACode : {16, -1, 255})
        EXPECT_EQ(CDevicecode(notACode), QStringLiteral("FFFE")) << notACode;
    EXPECT_EQ(CDevicecode(6), QStringLiteral("0"));
    EXPECT_EQ(CDevicecode(0), QStringLiteral("C"));
    EXPECT_EQ(CDevicecode(12), QStringLiteral("F"));
}

TEST(X10Codes, NibblesAndUnitDigits) {
    EXPECT_EQ(HighNibble('\x6E'), 6);
    EXPECT_EQ(LowNibble('\x6E'), 14);
    // Where char is signed this byte is negative, and a plain shift would give -1 instead of 15.
    EXPECT_EQ(HighNibble('\xFF'), 15);
    EXPECT_EQ(unitDigit(1), QStringLiteral("0"));
    EXPECT_EQ(unitDigit(16), QStringLiteral("F"));
    for (std::int16_t unit = 1; unit <= 16; ++unit)
        EXPECT_EQ(unitOfDigit(unitDigit(unit)), unit);
    EXPECT_EQ(unitOfDigit(unitDigit(0)), 0); // no unit maps to no unit
    EXPECT_EQ(unitOfDigit(QString()), 1);
}

TEST(HexText, ShiftHex) {
    struct Case {
        const char* hex;
        int bits;
        bool left;
        const char* result;
    };
    // Bits pushed out of the top are lost: 20 shifted left by 3 is 100, which leaves 00. A zero or
    // empty input gives a single 0 instead of two digits.
    for (const Case& c :
         {Case{"00", 3, true, "0"}, Case{"", 3, true, "0"}, Case{"01", 3, true, "08"},
          Case{"20", 3, true, "00"}, Case{"16", 3, true, "B0"}, Case{"B0", 3, false, "16"},
          Case{"0B", 0, true, "0B"}, Case{"1600", 3, true, "B000"}, Case{"FF", 8, true, "00"},
          Case{"FF", 8, false, "00"}, Case{"1", 1, true, ""}, Case{"123", 4, true, "1230"}}) {
        EXPECT_EQ(ShiftHex(QString::fromLatin1(c.hex), c.bits, c.left),
                  QString::fromLatin1(c.result))
            << c.hex << " by " << c.bits;
    }
    EXPECT_THROW(ShiftHex(QStringLiteral("01"), -1, true), common::RuntimeError);
}

TEST(HexText, ValueToHexAndTheDimHeader) {
    struct Case {
        double value;
        int width;
        const char* result;
    };
    for (const Case& c :
         {Case{22, 1, "16"}, Case{22, 2, "1600"}, Case{22, 4, "16000000"}, Case{0, 1, "00"},
          Case{255, 1, "FF"}, Case{-1, 2, "FFFF"}, Case{-2, 4, "FEFFFFFF"}, Case{0x1234, 2, "3412"},
          Case{22, 3, "000000"}, Case{2.5, 1, "02"}}) {
        EXPECT_EQ(ValueToHex(c.value, c.width), QString::fromLatin1(c.result))
            << c.value << " in " << c.width;
    }
    // One byte takes 0 to 255, so -1 is refused there although it fits two bytes as FFFF. Two
    // bytes are signed, which puts 40000 beyond the limit of 32767.
    EXPECT_THROW(ValueToHex(256, 1), common::RuntimeError);
    EXPECT_THROW(ValueToHex(-1, 1), common::RuntimeError);
    EXPECT_THROW(ValueToHex(40000, 2), common::RuntimeError);

    // The header is steps * 8 + 6: 22 steps give 176 + 6 = 182, or B6. Zero steps give the plain
    // function header 06.
    const std::pair<int, int> headers[] = {
        {0, 0x06}, {5, 0x2E}, {11, 0x5E}, {21, 0xAE}, {22, 0xB6}};
    for (auto [steps, header] : headers)
        EXPECT_EQ(dimHeader(static_cast<std::int16_t>(steps)), header) << steps;
}

TEST(HexText, BytesAndBinaryDigits) {
    // An odd digit count is padded on the left before the bytes are swapped: ABC becomes 0ABC,
    // then BC0A.
    const std::pair<const char*, const char*> swaps[] = {
        {"ABC", "BC0A"}, {"1234", "3412"}, {"", ""}, {"7", "07"}, {"112233", "332211"}};
    for (auto [in, out] : swaps)
        EXPECT_EQ(SwapHexBytes(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;

    struct Fit {
        const char* hex;
        int bytes;
        const char* result;
    };
    // The rightmost digits are kept and missing ones are filled with zeros on the left.
    for (const Fit& c : {Fit{"123", 1, "23"}, Fit{"7", 2, "0007"}, Fit{"AB", 1, "AB"},
                         Fit{"ABCD", 0, ""}, Fit{"", 1, "00"}}) {
        EXPECT_EQ(FitHex(QString::fromLatin1(c.hex), c.bytes), QString::fromLatin1(c.result))
            << c.hex;
    }

    const std::pair<const char*, const char*> toBin[] = {
        {"C", "1100"}, {"0F", "00001111"}, {"a5", "10100101"}, {"zq", "00000000"}, {"", ""}};
    for (auto [in, out] : toBin)
        EXPECT_EQ(HexToBin(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;

    // Digits are grouped in fours from the right, so 11111 is 1 and 1111. A character that is no
    // binary digit counts as 0, which makes 1x1 the same as 101.
    const std::pair<const char*, const char*> toHex[] = {
        {"101", "5"}, {"11111", "1F"}, {"", ""}, {"00000010", "02"}, {"1x1", "5"}};
    for (auto [in, out] : toHex)
        EXPECT_EQ(BinToHex(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;

    EXPECT_EQ(TextToHex(QString(QChar(0x0F))), QStringLiteral("0F"));
    // The literal is split because A is a hex digit and would otherwise be read as part of the
    // \xFF escape.
    EXPECT_EQ(TextToHex(QString::fromLatin1("\xFF"
                                            "A",
                                            2)),
              QStringLiteral("FF41"));
    // An upload's mask byte takes this form, with the bit for the first data byte at the right
    // end.
    EXPECT_EQ(HexToBin(TextToHex(QString(QChar(0x02)))), QStringLiteral("00000010"));
    EXPECT_EQ(HexBytes(QStringLiteral("00112233"), 1, 2, false), QStringLiteral("1122"));
    EXPECT_EQ(HexBytes(QStringLiteral("00112233"), 1, 2, true), QStringLiteral("2211"));
    EXPECT_EQ(HexByteAt(QStringLiteral("ABC"), 1), QStringLiteral("C"));
    EXPECT_EQ(DropRight(QStringLiteral("abc"), 5), QString());
    EXPECT_EQ(DropRight(QStringLiteral("abc"), 1), QStringLiteral("ab"));
    // The value is not cut to one byte; it is padded to whole pairs of digits.
    EXPECT_EQ(ByteHex(0xABC), QStringLiteral("0ABC"));
}

TEST(HexText, ReadingHexTextAsANumber) {
    // Four digits are read as a signed 16-bit number, so FFFF is -1, while five digits give 65536.
    // Reading stops at the first character that is not hex: 1G is 1 and G1 is 0.
    const std::pair<const char*, int> cases[] = {{"FFFF", -1},     {"FFFE", -2}, {"7FFF", 32767},
                                                 {"", 0},          {"G1", 0},    {"1G", 1},
                                                 {"10000", 65536}, {"ab", 0xAB}};
    for (auto [text, value] : cases)
        EXPECT_EQ(hexTextValue(QString::fromLatin1(text)), value) << text;
    EXPECT_THROW(hexTextValue(QStringLiteral("123456789")), common::RuntimeError);
}
