/*
 * Owns a zeroed block of pixel memory together with the header bytes that describe it. Create
 * checks and allocates the block first and only then writes the dimensions, while the size getters
 * and image read those numbers back out of the header instead of keeping them twice. A null bits_
 * marks the surface as empty, which is the state CleanUp leaves behind and Create starts from.
 */
#include "engine/cDIBSection.h"

#include <limits>

namespace engine {

namespace {
// Offsets of the header fields.
constexpr int SizeField = 0;
constexpr int WidthField = 4;
constexpr int HeightField = 8;
constexpr int PlanesField = 12;
constexpr int BitCountField = 14;
constexpr int CompressionField = 16;
constexpr int ImageSizeField = 20;

std::int64_t strideFor(std::int64_t width, std::int32_t bitsPerPixel) {
    // Adding 3 and clearing the low two bits rounds up to a multiple of 4: 5 pixels at 24 bits
    // take 15 bytes, 15 + 3 = 18, which becomes 16.
    return (bitsPerPixel / 8 * width + 3) & ~std::int64_t{3};
}
} // namespace

cDIBSection::cDIBSection() = default;

cDIBSection::~cDIBSection() {
    CleanUp();
}

std::int32_t cDIBSection::headerField(int offset) const {
    std::uint32_t value = 0;
    // Starts at the highest byte, because the lowest byte comes first in the header.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | info_[offset + i];
    return static_cast<std::int32_t>(value);
}

void cDIBSection::setHeaderField(int offset, std::int32_t value) {
    auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        info_[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

std::int16_t cDIBSection::bitsPerPixel() const {
    return static_cast<std::int16_t>(info_[BitCountField] | (info_[BitCountField + 1] << 8));
}

bool cDIBSection::Create(std::int32_t width, std::int32_t height, std::int32_t channels) {
    CleanUp();
    if (width <= 0 || height <= 0)
        return false;
    const std::int32_t bits = channels == 3 ? 24 : 32;
    // The header's image size is a 32-bit field, and QImage counts bytes per line in an int.
    constexpr std::int64_t Largest = std::numeric_limits<std::int32_t>::max();
    const std::int64_t stride = strideFor(width, bits);
    // The stride is tested before the multiplication, so the product of two values below 2^31
    // cannot overflow 64 bits.
    if (stride > Largest || stride * height > Largest)
        return false;
    const std::int64_t imageSize = stride * height;
    // calloc leaves large surfaces to the system's zero pages instead of writing them.
    auto* memory = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(imageSize), 1));
    if (memory == nullptr)
        return false;
    bits_.reset(memory);

    info_.fill(0);
    setHeaderField(SizeField, InfoHeaderSize);
    setHeaderField(WidthField, width);
    setHeaderField(HeightField, height);
    info_[PlanesField] = 1;
    info_[BitCountField] = static_cast<std::uint8_t>(bits);
    setHeaderField(CompressionField, 0);
    setHeaderField(ImageSizeField, static_cast<std::int32_t>(imageSize));
    return true;
}

std::int32_t cDIBSection::BytesPerScanLine() const {
    if (!bits_)
        return 0;
    return static_cast<std::int32_t>(strideFor(headerField(WidthField), bitsPerPixel()));
}

std::int32_t cDIBSection::dib_width() const {
    return bits_ ? headerField(WidthField) : 0;
}

std::int32_t cDIBSection::dib_height() const {
    return bits_ ? headerField(HeightField) : 0;
}

std::int32_t cDIBSection::dib_channels() const {
    return bits_ ? bitsPerPixel() / 8 : 0;
}

QImage cDIBSection::image() {
    if (!bits_)
        return QImage();
    const auto format = bitsPerPixel() == 24 ? QImage::Format_BGR888 : QImage::Format_RGB32;
    return QImage(bits_.get(), dib_width(), dib_height(), BytesPerScanLine(), format);
}

void cDIBSection::CleanUp() {
    bits_.reset();
    info_.fill(0);
    // Even an empty surface keeps its header length, so PointerToBitmapInfo still gives a header
    // of 40 bytes with zero dimensions.
    setHeaderField(SizeField, InfoHeaderSize);
}

} // namespace engine
