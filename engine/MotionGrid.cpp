#include "engine/MotionGrid.h"

#include "common/CpuFeatures.h"
#include "common/RuntimeError.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace engine {

namespace {

using common::ErrInvalidCall;
using common::ErrSubscript;

// A step of 0 would never advance the grid loops.
void requireStep(int step) {
    if (step <= 0)
        throw common::RuntimeError(ErrInvalidCall, QStringLiteral("Invalid detection step"));
}

// Here y is the row in memory, and bytesPerLine carries the address past any row padding.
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
            fullAt(column, row) = point(column, row);
    step_ = step;
    columns_ = width_ > 0 ? (width_ - 1) / step : 0;
    rows_ = height_ > 0 ? (height_ - 1) / step : 0;
    points_.resize(static_cast<std::size_t>(columns_) * rows_);
    for (int row = 1; row <= rows_; ++row)
        for (int column = 1; column <= columns_; ++column)
            point(column, row) = fullAt(column, row);
}

std::int16_t MotionGrid::reference(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        throw common::RuntimeError(ErrSubscript, QStringLiteral("Subscript out of range"));
    if (step_ > 0 && x > 0 && y > 0 && x % step_ == 0 && y % step_ == 0)
        return point(x / step_, y / step_);
    return full_[static_cast<std::size_t>(y) * width_ + x];
}

void MotionGrid::fill(const platform::capture::GrabbedFrame& frame, const DetectionMask& mask,
                      int step) {
    requireStep(step);
    useStep(step);
    for (int y = step; y <= frame.height() - 1; y += step)
        for (int x = step; x <= frame.width() - 1; x += step)
            if (watched(mask, x, y))
                point(x / step, y / step) =
                    static_cast<std::int16_t>(roundedLuminance(pixelAt(frame, x, y)));
}

namespace {

constexpr std::int16_t MaxLevel = 9;
constexpr int MaxPermutedStep = 5;

// The pixel's 3 bytes in the high bytes of one 4-byte word that ends at the pixel's last byte:
// the byte before it always belongs to the row, the byte after it may not.
std::int32_t pixelWord(const std::uint8_t* pixel) {
    std::int32_t word;
    std::memcpy(&word, pixel - 1, sizeof word);
    return word;
}

// Room after the changed points found that a block of points may write into.
constexpr std::size_t ChangedSlack = 8;

// Finds a row's changed points among the count points from x = step on: those whose weighted
// sum lies more than limit from 255 times the reference. Each is put in changed as its column
// of the grid (0 for the point at x = step), in order; a block of points writes its candidates
// without a branch, so changed holds count + ChangedSlack places.
class ChangedPoints {
public:
    ChangedPoints(int step, int limit, std::ptrdiff_t ahead) : pitch_(3 * step), limit_(limit) {
#if defined(__x86_64__)
        ahead_ = ahead;
        // Eight points must lie in two blocks of 64 bytes.
        permutes_ = common::hasWideBytePermutes() && step <= MaxPermutedStep;
        if (!permutes_)
            return;
        for (int point = 0; point < 8; ++point)
            for (int colour = 0; colour < 3; ++colour)
                order_[8 * point + 2 * colour] = static_cast<std::uint8_t>(pitch_ * point + colour);
        const int span = 7 * pitch_ + 3;
        const auto bytesBelow = [](int n) {
            return n >= 64 ? ~std::uint64_t{0} : n <= 0 ? 0 : (std::uint64_t{1} << n) - 1;
        };
        firstBytes_ = bytesBelow(span);
        secondBytes_ = bytesBelow(span - 64);
#endif
    }

    std::size_t find(const std::uint8_t* pixels, const std::int16_t* reference, int count,
                     int* changed) const {
        Progress done;
#if defined(__x86_64__)
        if (permutes_)
            done = findEightAtATime(pixels, reference, count, changed);
#endif
#if defined(__SSE2__)
        done = findFourAtATime(pixels, reference, count, changed, done);
#endif
        auto [column, found] = done;
        for (; column < count; ++column) {
            const int difference =
                MotionGrid::weightedSum(pixels + pitch_ * (column + 1)) - 255 * reference[column];
            changed[found] = column;
            found += static_cast<std::size_t>((difference > limit_) | (difference < -limit_));
        }
        return found;
    }

private:
    struct Progress {
        int column = 0;
        std::size_t found = 0;
    };

#if defined(__x86_64__)
    // Eight points at a time from two blocks of the row, where the processor has a byte
    // permutation over both: each point's blue, green and red become 16-bit values, 28 B + 150 G
    // one product pair and 77 R + 0 the other. Only the blocks' bytes the points use are read.
    __attribute__((target("popcnt,avx2,avx512f,avx512bw,avx512vl,avx512vbmi"))) Progress
    findEightAtATime(const std::uint8_t* pixels, const std::int16_t* reference, int count,
                     int* changed) const {
        const __m512i picks = _mm512_load_si512(order_);
        constexpr __mmask64 Colours = 0x1515151515151515;
        const __mmask64 first = firstBytes_;
        const __mmask64 second = secondBytes_;
        const __m512i weights = _mm512_set1_epi64(0x0000004D0096001C); // 28, 150, 77, 0
        const __m256i above = _mm256_set1_epi32(limit_);
        const __m256i below = _mm256_set1_epi32(-limit_);
        const __m256i eight = _mm256_set1_epi32(8);
        __m256i columns = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        const std::ptrdiff_t pitch = pitch_;
        const std::uint8_t* pixel = pixels + pitch;
        int column = 0;
        std::size_t found = 0;
        for (; column + 8 <= count;
             column += 8, pixel += 8 * pitch, columns = _mm256_add_epi32(columns, eight)) {
            // The next grid row's bytes, which the hardware would fetch only once asked.
            _mm_prefetch(reinterpret_cast<const char*>(pixel + ahead_), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(pixel + ahead_ + 64), _MM_HINT_T0);
            const __m512i colours =
                _mm512_maskz_permutex2var_epi8(Colours, _mm512_maskz_loadu_epi8(first, pixel),
                                               picks, _mm512_maskz_loadu_epi8(second, pixel + 64));
            const __m512i pairs = _mm512_madd_epi16(colours, weights);
            const __m256i sums = _mm512_maskz_cvtepi64_epi32(
                0xFF, _mm512_add_epi32(pairs, _mm512_maskz_srli_epi64(0xFF, pairs, 32)));
            const __m256i references = _mm256_cvtepi16_epi32(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(reference + column)));
            const __m256i difference = _mm256_sub_epi32(
                sums, _mm256_sub_epi32(_mm256_slli_epi32(references, 8), references));
            const __mmask8 isChanged = _mm256_cmpgt_epi32_mask(difference, above) |
                                       _mm256_cmpgt_epi32_mask(below, difference);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(changed + found),
                                _mm256_maskz_compress_epi32(isChanged, columns));
            found += static_cast<std::size_t>(__builtin_popcount(isChanged));
        }
        return {column, found};
    }
#endif

#if defined(__SSE2__)
    // Four points at a time: 28 B + 150 G as one product pair, 77 R + 0 as the other.
    Progress findFourAtATime(const std::uint8_t* pixels, const std::int16_t* reference, int count,
                             int* changed, Progress from) const {
        // The changed points' places among four, packed to the front, and how many they are.
        struct Places {
            std::array<std::int32_t, 4> front{};
            std::size_t count = 0;
        };
        static const auto packed = [] {
            std::array<Places, 16> table{};
            for (unsigned bits = 0; bits < 16; ++bits)
                for (int i = 0; i < 4; ++i)
                    if (bits & (1u << i))
                        table[bits].front[table[bits].count++] = i;
            return table;
        }();
        const __m128i weights = _mm_setr_epi16(0, 28, 150, 77, 0, 28, 150, 77);
        const __m128i above = _mm_set1_epi32(limit_);
        const __m128i below = _mm_set1_epi32(-limit_);
        const __m128i zero = _mm_setzero_si128();
        const std::ptrdiff_t pitch = pitch_;
        auto [column, found] = from;
        for (const std::uint8_t* pixel = pixels + pitch * (column + 1); column + 4 <= count;
             column += 4, pixel += 4 * pitch) {
            const __m128i words =
                _mm_setr_epi32(pixelWord(pixel), pixelWord(pixel + pitch),
                               pixelWord(pixel + 2 * pitch), pixelWord(pixel + 3 * pitch));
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
            const int bits = _mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(
                _mm_cmpgt_epi32(difference, above), _mm_cmplt_epi32(difference, below))));
            const Places& places = packed[static_cast<std::size_t>(bits)];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(changed + found),
                             _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                               places.front.data())),
                                           _mm_set1_epi32(column)));
            found += places.count;
        }
        return {column, found};
    }
#endif

    int pitch_;
    int limit_;
#if defined(__x86_64__)
    // From a pixel to the one of the next grid row.
    std::ptrdiff_t ahead_ = 0;
    bool permutes_ = false;
    // Where each point's colours come from in the two blocks, and the blocks' bytes read.
    alignas(64) std::uint8_t order_[64] = {};
    std::uint64_t firstBytes_ = 0;
    std::uint64_t secondBytes_ = 0;
#endif
};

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
    changed_.resize(static_cast<std::size_t>(count) + ChangedSlack);
    const ChangedPoints changedPoints(step, limit,
                                      static_cast<std::ptrdiff_t>(step) * frame.bytesPerLine());
    // Row by row, in the memory order of the frame and the references: first which points
    // changed, without a branch per point; then the mask and the neighbours of the changed ones.
    // The level is the same in any order, as a changed point's count looks at its own reference
    // and the frame only.
    for (int y = step; y <= top; y += step) {
        const std::uint8_t* pixels = pixelAt(frame, 0, y);
        const std::uint8_t* excluded = maskBytes + static_cast<std::ptrdiff_t>(y) * mask.width();
        std::int16_t* reference = pointRow(y);
        const std::size_t found = changedPoints.find(pixels, reference, count, changed_.data());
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

// Counts the neighbours whose luminance in this frame differs from the centre's reference. Their
// own references are not read, which is why the scan order does not matter. An evenly coloured
// area therefore adds nothing, and a changed point inside it gives level 1.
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
        // Neighbours may lie on row 0 or column 0. The contains test has to come before excludes,
        // which reads the mask unchecked.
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
