#pragma once

#include <cstdint>

namespace common {

// Millisecond tick count; wraps every 49.7 days.
using Tick = std::uint32_t;

// later - earlier as a signed 32-bit value: correct across both the 2^31 and the 2^32 wrap
// as long as the two ticks lie less than 24.8 days apart.
constexpr std::int32_t tickDiff(Tick later, Tick earlier) {
    return static_cast<std::int32_t>(later - earlier);
}

} // namespace common
