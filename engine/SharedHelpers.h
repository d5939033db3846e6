#pragma once

#include <QString>
#include <cstdint>

namespace engine {

// Key filter of numeric text boxes: backspace and the digits pass, every other key code becomes
// 0 (dropped).
void DigitKeyFilter(std::int16_t& keyAscii);

// Range check of a numeric text box when it loses the focus; the result becomes the box's text.
// The text comes back unchanged when its value (as a 32-bit integer, halves to even) lies within
// minimum..maximum, else the default. A text longer than 8 characters is cut to 8 in the
// caller's variable. Throws common::RuntimeError when the numeric text does not fit 32 bits.
QString CheckNumberText(QString& text, std::int32_t minimum, std::int32_t maximum,
                        std::int32_t fallback);

} // namespace engine
