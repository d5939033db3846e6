#include "engine/SharedHelpers.h"

#include "common/Conversions.h"

namespace engine {

namespace {
constexpr std::int16_t KeyBackspace = 8;
constexpr int MaxCheckedLength = 8;
} // namespace

void DigitKeyFilter(std::int16_t& keyAscii) {
    const bool digit = keyAscii >= '0' && keyAscii <= '9';
    if (!digit && keyAscii != KeyBackspace)
        keyAscii = 0;
}

QString CheckNumberText(QString& text, std::int32_t minimum, std::int32_t maximum,
                        std::int32_t fallback) {
    const QString original = text;
    if (text.size() > MaxCheckedLength)
        text.truncate(MaxCheckedLength);
    // The whole text is judged, so that digits beyond the cut cannot slip an out-of-range value
    // through.
    if (original.isEmpty() || !common::IsNumeric(original))
        return QString::number(fallback);
    const std::int32_t value = common::toInt32(original);
    if (value < minimum || value > maximum)
        return QString::number(fallback);
    return original;
}

} // namespace engine
