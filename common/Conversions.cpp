/*
 * Converts between numbers and texts by Basic's rules. The text overloads of toInt32 and toInt16
 * go through numericValue, which is strict and throws on a non-numeric text, and then through
 * checkedRound for rounding and range. Val is the lenient reader that takes whatever number a text
 * starts with, and parseBool consults IsNumeric before relying on it.
 */
#include "common/Conversions.h"

#include "common/RuntimeError.h"

#include <cmath>
#include <limits>

namespace common {
namespace {

double roundHalfEven(double value) {
    return std::nearbyint(value);
} // default mode: to even

template <typename Int> Int checkedRound(double value) {
    // NaN compares false with both limits, so it would slip through the range test below and reach
    // a cast with undefined behaviour.
    if (std::isnan(value))
        throw RuntimeError(ErrOverflow, QStringLiteral("Overflow"));
    const double rounded = roundHalfEven(value);
    // The range is tested after rounding: for 16 bits, 32767.4 becomes 32767 and fits, while
    // 32767.5 goes to the even 32768 and throws. Infinities fail here too.
    if (rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<Int>::max()))
        throw RuntimeError(ErrOverflow, QStringLiteral("Overflow"));
    return static_cast<Int>(rounded);
}

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

double numericValue(const QString& text) {
    if (!IsNumeric(text))
        throw RuntimeError(ErrTypeMismatch, QStringLiteral("Type mismatch"));
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : Val(text);
}

} // namespace

std::int32_t toInt32(double value) {
    return checkedRound<std::int32_t>(value);
}
std::int16_t toInt16(double value) {
    return checkedRound<std::int16_t>(value);
}
std::int32_t toInt32(const QString& text) {
    return toInt32(numericValue(text));
}
std::int16_t toInt16(const QString& text) {
    return toInt16(numericValue(text));
}

double Val(const QString& text) {
    QString s;
    s.reserve(text.size());
    // Removing blanks and line breaks first is what lets "1 2 3" read as 123.
    for (QChar c : text)
        if (!isBlank(c) && c != u'\n' && c != u'\r')
            s.append(c);

    if (s.size() >= 2 && s[0] == u'&') {
        const QChar kind = s[1].toUpper();
        const int base = kind == u'H' ? 16 : kind == u'O' ? 8 : 0;
        if (base != 0) {
            qint64 value = 0;
            for (int i = 2; i < s.size(); ++i) {
                const int digit = s[i].isDigit() ? s[i].digitValue()
                                  : (base == 16 && s[i].toUpper() >= u'A' && s[i].toUpper() <= u'F')
                                      ? s[i].toUpper().unicode() - u'A' + 10
                                      : -1;
                if (digit < 0 || digit >= base)
                    break;
                value = value * base + digit;
                // Stopping once the value passes 32 bits keeps a long run of digits from
                // overflowing the 64-bit accumulator.
                if (value > 0xFFFFFFFFLL)
                    break;
            }
            // Like Basic, a hex or octal text names a 16- or 32-bit pattern.
            if (value <= 0xFFFF)
                return static_cast<std::int16_t>(value);
            // Reinterpreting the bits can give a negative result: "&HFFFF" returns -1 through the
            // 16-bit branch, "&H10000" gives 65536 here, and "&HFFFFFFFF" gives -1.
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        }
    }

    int i = 0;
    QString number;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        number.append(s[i++]);
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        if (s[i].isDigit() && s[i].unicode() < 128) {
            number.append(s[i]);
            digits = true;
        } else if (s[i] == u'.' && !point) {
            number.append(s[i]);
            point = true;
        } else {
            break;
        }
    }
    // A lone sign or point has no digit and counts as no number.
    if (!digits)
        return 0.0;
    // Basic also writes exponents with D, so the letter is replaced by e: "1.5D3" becomes "1.5e3",
    // which is 1500.
    if (i < s.size() && (s[i].toUpper() == u'E' || s[i].toUpper() == u'D')) {
        QString exponent = QStringLiteral("e");
        int j = i + 1;
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-'))
            exponent.append(s[j++]);
        bool expDigits = false;
        for (; j < s.size() && s[j].isDigit() && s[j].unicode() < 128; ++j) {
            exponent.append(s[j]);
            expDigits = true;
        }
        if (expDigits)
            number.append(exponent);
    }
    return number.toDouble();
}

bool IsNumeric(const QString& text) {
    int i = 0;
    const int n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    while (i < n && isBlank(text[i]))
        ++i;
    bool digits = false, point = false;
    for (; i < n; ++i) {
        if (text[i] >= u'0' && text[i] <= u'9')
            digits = true;
        else if (text[i] == u'.' && !point)
            point = true;
        else
            break;
    }
    while (i < n && isBlank(text[i]))
        ++i;
    // Reaching the end is required, so "1 2", "1e5" and "&HFF" are not numeric here although Val
    // reads a number from each.
    return digits && i == n;
}

bool parseBool(const QString& text, bool fallback) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (IsNumeric(t))
        return Val(t) != 0.0;
    return fallback;
}

QString Hex(std::int32_t value) {
    return QString::number(static_cast<std::uint32_t>(value), 16).toUpper();
}

QString Hex16(std::int16_t value) {
    // Casting to 16 bits unsigned before widening prevents sign extension: -1 gives FFFF, not
    // FFFFFFFF.
    return QString::number(static_cast<std::uint16_t>(value), 16).toUpper();
}

} // namespace common
