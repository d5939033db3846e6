#include "homeautomation/HexText.h"

#include "common/Conversions.h"
#include "common/RuntimeError.h"

namespace homeautomation {

namespace {

// Callers treat -1 differently: hexTextValue stops at it, HexToBin reads it as 0.
int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

QString padFront(const QString& text, qsizetype length) {
    return text.size() >= length ? text : QString(length - text.size(), QLatin1Char('0')) + text;
}

// The four binary digits of each hex digit value, in one text (group d at 4d).
const QString& binaryGroups() {
    static const QString groups =
        QStringLiteral("0000000100100011010001010110011110001001101010111100110111101111");
    return groups;
}

} // namespace

std::int32_t hexTextValue(const QString& hex) {
    std::uint32_t value = 0;
    int digits = 0;
    for (QChar c : hex) {
        const int d = hexDigit(c);
        if (d < 0)
            break;
        // Leading zeros count as digits, so a nine-digit text throws even when its value is small.
        if (++digits > 8)
            throw common::RuntimeError(common::ErrOverflow, QStringLiteral("Overflow"));
        value = value << 4 | static_cast<std::uint32_t>(d);
    }
    // The number of digits decides the sign, not the value: "FFFF" gives -1, "0FFFF" gives 65535.
    if (digits <= 4)
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    return static_cast<std::int32_t>(value);
}

QString ShiftHex(const QString& hex, std::int16_t bits, bool left) {
    if (bits < 0)
        throw common::RuntimeError(common::ErrInvalidCall,
                                   QStringLiteral("Invalid procedure call"));
    if (hexTextValue(hex) == 0)
        return QStringLiteral("0");
    const std::int16_t width = common::toInt16(hex.size() / 2.0);
    QString bin = HexToBin(hex);
    const QString zeros(bits, QLatin1Char('0'));
    if (left)
        bin += zeros;
    else
        bin = zeros + DropRight(bin, bits);
    bin = padFront(bin, (bin.size() + 3) / 4 * 4);
    return FitHex(BinToHex(bin), width);
}

QString HexToBin(const QString& hex) {
    QString bin;
    bin.reserve(hex.size() * 4);
    for (QChar c : hex) {
        // A non-hex character still yields four zeros, so later digits keep their place.
        const int d = std::max(hexDigit(c), 0);
        // The group's two bytes of the table, taken reversed and turned back again.
        const QString groupHex = binaryGroups().mid(4 * d, 4);
        bin += SwapHexBytes(HexBytes(groupHex, 0, 2, true));
    }
    return bin;
}

QString BinToHex(const QString& bin) {
    // Filled up at the front to whole groups of four: "101" becomes "0101" and gives "5".
    const QString padded = padFront(bin, (bin.size() + 3) / 4 * 4);
    QString hex;
    for (qsizetype i = 0; i < padded.size(); i += 4) {
        int value = 0;
        for (int k = 0; k < 4; ++k)
            value = value << 1 | (padded.at(i + k) == QLatin1Char('1') ? 1 : 0);
        hex += QChar(u"0123456789ABCDEF"[value]);
    }
    return hex;
}

// Values above 255 give more than one byte: 256 becomes "0100".
QString ByteHex(std::int32_t value) {
    const QString hex = common::Hex(value);
    return hex.size() % 2 ? QLatin1Char('0') + hex : hex;
}

// The digits are padded before the swap so that whole bytes change places: 258 in two bytes is
// "0102" and comes out as "0201".
QString ValueToHex(double value, std::int16_t byteWidth) {
    QString hex = QStringLiteral("0");
    if (byteWidth == 1) {
        const std::int32_t byte = common::toInt32(value);
        if (byte < 0 || byte > 255)
            throw common::RuntimeError(common::ErrOverflow, QStringLiteral("Overflow"));
        hex = common::Hex(byte);
    } else if (byteWidth == 2) {
        hex = common::Hex16(common::toInt16(value));
    } else if (byteWidth == 4) {
        hex = common::Hex(common::toInt32(value));
    }
    hex = padFront(hex, std::max<qsizetype>(2 * byteWidth, 0));
    return byteWidth == 2 || byteWidth == 4 ? SwapHexBytes(hex) : hex;
}

QString TextToHex(const QString& text) {
    QString hex;
    for (QChar c : text)
        hex += ByteHex(c.unicode() & 0xFF);
    return hex;
}

// Each pair goes in front of the earlier ones; an odd text first gets a leading zero, so "123"
// becomes "2301".
QString SwapHexBytes(const QString& hex) {
    const QString even = hex.size() % 2 ? QLatin1Char('0') + hex : hex;
    QString swapped;
    swapped.reserve(even.size());
    for (qsizetype i = 0; i < even.size(); i += 2)
        swapped.prepend(even.mid(i, 2));
    return swapped;
}

QString FitHex(const QString& hex, std::int16_t bytes) {
    const qsizetype length = std::max<qsizetype>(2 * bytes, 0);
    if (hex.size() == length)
        return hex;
    if (hex.size() < length)
        return padFront(hex, length);
    // The front is cut, which keeps the least significant bytes.
    return hex.right(length);
}

QString HexByteAt(const QString& hex, std::int16_t index) {
    return index < 0 ? QString() : hex.mid(2 * qsizetype(index), 2);
}

// Positions outside the text add nothing, so the run can be shorter than count bytes.
QString HexBytes(const QString& hex, std::int16_t first, std::int16_t count, bool swap) {
    QString run;
    for (int i = 0; i < count; ++i)
        run += HexByteAt(hex, static_cast<std::int16_t>(first + i));
    return swap ? SwapHexBytes(run) : run;
}

// A fraction is cut off: 2.9 drops two characters. The two checks keep the conversion within the
// text's length.
QString DropRight(const QString& text, double count) {
    if (count >= text.size())
        return QString();
    if (count <= 0)
        return text;
    return text.left(text.size() - static_cast<qsizetype>(count));
}

} // namespace homeautomation
