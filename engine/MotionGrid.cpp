#include "engine/MotionGrid.h"

#include "common/RuntimeError.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    full_.assign(static_cast<std::size_t>(width_) * height_, 0);
    step_ = 0;
    columns_ = rows_ = 0;
    points_.clear();
}

void MotionGrid::useStep(int step) {
    if (step == step_)
        return;
    const auto fullAt = [&](int column, int row) -> std::int16_t& {
        return full_[static_cast<std::size_t>(row * step_) * width_ + column * step_];
    };
    for (int row = 1; row <= rows_; ++row)
        for (int column = 1; column <= columns_; ++column)
            fullAt(column, row) =
                points_[static_cast<std::size_t>(row - 1) * columns_ + column - 1];
    step_ = step;
    columns_ = width_ > 0 ? (width_ - 1) / step : 0;
    rows_ = height_ > 0 ? (height_ - 1) / step : 0;
    points_.resize(static_cast<std::size_t>(columns_) * rows_);
    for (int row = 1; row <= rows_; ++row)
        for (int column = 1; column <= columns_; ++column)
            points_[static_cast<std::size_t>(row - 1) * columns_ + column - 1] =
                fullAt(column, row);
}

std::int16_t MotionGrid::reference(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        throw common::RuntimeError(ErrSubscript, QStringLiteral("Subscript out of range"));
    if (step_ > 0 && x > 0 && y > 0 && x % step_ == 0 && y % step_ == 0)
        return points_[static_cast<std::size_t>(y / step_ - 1) * columns_ + x / step_ - 1];
    return full_[static_cast<std::size_t>(y) * width_ + x];
}

void MotionGrid::fill(const platform::capture::GrabbedFrame& frame, const DetectionMask& mask,
                      int step) {
    requireStep(step);
    useStep(step);
    for (int y = step; y <= frame.height() - 1; y += step)
        for (int x = step; x <= frame.width() - 1; x += step)
            if (watched(mask, x, y))
                pointRow(y)[x / step - 1] =
                    static_cast<std::int16_t>(roundedLuminance(pixelAt(frame, x, y)));
}

namespace {

constexpr std::int16_t MaxLevel = 9;

// The 3 bytes of the pixel in the low bytes, read as one 4-byte word that ends at the pixel's
// last byte: the byte before it always belongs to the row, the byte after it may not.
std::uint32_t pixelWord(const std::uint8_t* pixel) {
    std::uint32_t word;
    std::memcpy(&word, pixel - 1, sizeof word);
    return word >> 8;
}

// Marks in changed, as a column of the grid (0 for the point at x = step), each of the count
// points from x = step on whose weighted sum lies more than limit from 255 times its reference;
// gives how many.
std::size_t changedPoints(const std::uint8_t* pixels, int step, const std::int16_t* reference,
                          int count, int limit, int* changed) {
    const std::ptrdiff_t pitch = 3 * static_cast<std::ptrdiff_t>(step);
    const std::uint8_t* pixel = pixels + pitch;
    std::size_t found = 0;
    int column = 0;
#if defined(__SSE2__)
    // Four points at a time: 28 B + 150 G as one product pair, 77 R + 0 as the other.
    const __m128i weights = _mm_setr_epi16(28, 150, 77, 0, 28, 150, 77, 0);
    const __m128i above = _mm_set1_epi32(limit);
    const __m128i below = _mm_set1_epi32(-limit);
    const __m128i zero = _mm_setzero_si128();
    for (; column + 4 <= count; column += 4, pixel += 4 * pitch) {
        const __m128i words = _mm_setr_epi32(static_cast<int>(pixelWord(pixel)),
                                             static_cast<int>(pixelWord(pixel + pitch)),
                                             static_cast<int>(pixelWord(pixel + 2 * pitch)),
                                             static_cast<int>(pixelWord(pixel + 3 * pitch)));
        const __m128i low = _mm_madd_epi16(_mm_unpacklo_epi8(words, zero), weights);
        const __m128i high = _mm_madd_epi16(_mm_unpackhi_epi8(words, zero), weights);
        const __m128i lowSums = _mm_add_epi32(low, _mm_srli_epi64(low, 32));
        const __m128i highSums = _mm_add_epi32(high, _mm_srli_epi64(high, 32));
        const __m128i sums = _mm_castps_si128(_mm_shuffle_ps(
            _mm_castsi128_ps(lowSums), _mm_castsi128_ps(highSums), _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i shorts =
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(reference + column));
        const __m128i references = _mm_srai_epi32(_mm_unpacklo_epi16(shorts, shorts), 16);
        const __m128i difference =
            _mm_sub_epi32(sums, _mm_sub_epi32(_mm_slli_epi32(references, 8), references));
        const int bits = _mm_movemask_ps(_mm_castsi128_ps(
            _mm_or_si128(_mm_cmpgt_epi32(difference, above), _mm_cmplt_epi32(difference, below))));
        for (int rest = bits; rest != 0; rest &= rest - 1)
            changed[found++] = column + __builtin_ctz(static_cast<unsigned>(rest));
    }
#endif
    for (; column < count; ++column, pixel += pitch) {
        const int difference = MotionGrid::weightedSum(pixel) - 255 * reference[column];
        changed[found] = column;
        found += static_cast<std::size_t>((difference > limit) | (difference < -limit));
    }
    return found;
}

} // namespace

std::int16_t MotionGrid::scan(const platform::capture::GrabbedFrame& frame,
                              const DetectionMask& mask, const Settings& settings) {
    requireStep(settings.step);
    const int step = settings.step;
    useStep(step);
    // Grid points are watched only inside the frame, the grid and the mask.
    const int right = std::min({frame.width(), width_, mask.width()}) - 1;
    const int top = std::min({frame.height(), height_, mask.height()}) - 1;
    const auto* maskBytes = reinterpret_cast<const std::uint8_t*>(mask.bytes().constData());
    // The rounded luminance differs from the reference by more than maxColorDiff exactly when
    // the weighted sum lies more than 255 maxColorDiff + 127 from 255 times the reference.
    const int limit = 255 * settings.maxColorDiff + 127;
    const int count = right >= step ? right / step : 0;
    std::int16_t level = 0;
    changed_.resize(static_cast<std::size_t>(count) + 1);
    // Row by row, in the memory order of the frame and the references: first which points
    // changed, without a branch per point; then the mask and the neighbours of the changed ones.
    // The level is the same in any order, as a changed point's count looks at its own reference
    // and the frame only.
    for (int y = step; y <= top; y += step) {
        const std::uint8_t* pixels = pixelAt(frame, 0, y);
        const std::uint8_t* excluded = maskBytes + static_cast<std::ptrdiff_t>(y) * mask.width();
        std::int16_t* reference = pointRow(y);
        const std::size_t found =
            changedPoints(pixels, step, reference, count, limit, changed_.data());
        for (std::size_t i = 0; i < found; ++i) {
            const int column = changed_[i];
            const int x = (column + 1) * step;
            if (excluded[x] == DetectionMask::Excluded)
                continue;
            // The neighbour count below compares with the new reference.
            if (!settings.compareFirst)
                reference[column] = static_cast<std::int16_t>(roundedLuminance(pixels + 3 * x));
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
