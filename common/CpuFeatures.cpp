#include "common/CpuFeatures.h"

#include <atomic>

namespace common {

namespace {
std::atomic<bool> allowed{true};

bool processorPermutesWide() {
#if defined(__x86_64__)
    return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("avx512vbmi");
#else
    return false;
#endif
}
} // namespace

bool hasWideBytePermutes() {
    static const bool permutes = processorPermutesWide();
    return permutes && allowed.load(std::memory_order_relaxed);
}

void allowWideBytePermutes(bool value) {
    allowed.store(value, std::memory_order_relaxed);
}

} // namespace common
