#include "engine/MotionGrid.h"

#include "common/RuntimeError.h"

#include <algorithm>
#include <cstdlib>

namespace engine {

namespace {

using common::ErrInvalidCall;
using common::ErrSubscript;

void requireStep(int step) {
    if (step <= 0)
        throw common::RuntimeError(ErrInvalidCall, QStringLiteral("Invalid detection step"));
}

const std::uint8_t* pixelAt(const platform::capture::GrabbedFrame& frame, int x, int y) {
    return frame.bits() + static_cast<std::ptrdiff_t>(y) * frame.bytesPerLine() + 3 * x;
}

} // namespace

void MotionGrid::reset(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    reference_.assign(static_cast<std::size_t>(width_) * height_, 0);
}

std::int16_t MotionGrid::reference(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        throw common::RuntimeError(ErrSubscript, QStringLiteral("Subscript out of range"));
    return ref(x, y);
}

void MotionGrid::fill(const platform::capture::GrabbedFrame& frame, const DetectionMask& mask,
                      int step) {
    requireStep(step);
    for (int y = step; y <= frame.height() - 1; y += step)
        for (int x = step; x <= frame.width() - 1; x += step)
            if (watched(mask, x, y))
                ref(x, y) = static_cast<std::int16_t>(roundedLuminance(pixelAt(frame, x, y)));
}

namespace {
constexpr std::int16_t MaxLevel = 9;
} // namespace

std::int16_t MotionGrid::scan(const platform::capture::GrabbedFrame& frame,
                              const DetectionMask& mask, const Settings& settings) {
    requireStep(settings.step);
    const int step = settings.step;
    // Grid points are watched only inside the frame, the grid and the mask.
    const int right = std::min({frame.width(), width_, mask.width()}) - 1;
    const int top = std::min({frame.height(), height_, mask.height()}) - 1;
    const auto* maskBytes = reinterpret_cast<const std::uint8_t*>(mask.bytes().constData());
    // The rounded luminance differs from the reference by more than maxColorDiff exactly when
    // the weighted sum lies more than 255 maxColorDiff + 127 from 255 times the reference.
    const int limit = 255 * settings.maxColorDiff + 127;
    std::int16_t level = 0;
    changed_.resize(static_cast<std::size_t>(std::max(right / step, 0)) + 1);
    // Row by row, in the memory order of the frame, the mask and the reference: first which
    // points changed, without a branch per point; then the neighbours of the changed ones. The
    // level is the same in any order, as a changed point's count looks at its own reference
    // and the frame only.
    for (int y = step; y <= top; y += step) {
        const std::uint8_t* pixels = pixelAt(frame, 0, y);
        const std::uint8_t* excluded = maskBytes + static_cast<std::ptrdiff_t>(y) * mask.width();
        std::int16_t* reference = &ref(0, y);
        std::size_t count = 0;
        for (int x = step; x <= right; x += step) {
            const int difference = weightedSum(pixels + 3 * x) - 255 * reference[x];
            const bool isChanged = (difference > limit) | (difference < -limit);
            changed_[count] = x;
            count += static_cast<std::size_t>(isChanged & (excluded[x] != DetectionMask::Excluded));
        }
        for (std::size_t i = 0; i < count; ++i) {
            const int x = changed_[i];
            // The neighbour count below compares with the new reference.
            if (!settings.compareFirst)
                reference[x] = static_cast<std::int16_t>(roundedLuminance(pixels + 3 * x));
            // Nothing raises the level past all eight neighbours.
            if (level == MaxLevel)
                continue;
            const int around = changedNeighbours(frame, mask, settings, x, y);
            if (around + 1 > level)
                level = static_cast<std::int16_t>(around + 1);
        }
    }
    return level;
}

std::int16_t MotionGrid::changedNeighbours(const platform::capture::GrabbedFrame& frame,
                                           const DetectionMask& mask, const Settings& settings,
                                           int x, int y) const {
    requireStep(settings.step);
    const int centre = reference(x, y);
    const int s = settings.step;
    const int offsets[8][2] = {{-s, -s}, {0, -s}, {s, -s}, {-s, 0},
                               {s, 0},   {-s, s}, {0, s},  {s, s}};
    // The unrounded luminance compared in whole numbers: |255 ref - sum| > 255 maxColorDiff.
    const long long limit = 255LL * settings.maxColorDiff;
    std::int16_t count = 0;
    for (const auto& offset : offsets) {
        const int nx = x + offset[0];
        const int ny = y + offset[1];
        if (nx < 0 || ny < 0 || nx >= frame.width() || ny >= frame.height() ||
            !mask.contains(nx, ny) || mask.excludes(nx, ny))
            continue;
        const long long difference = 255LL * centre - weightedSum(pixelAt(frame, nx, ny));
        if (std::llabs(difference) > limit)
            ++count;
    }
    return count;
}

} // namespace engine
