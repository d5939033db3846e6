#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace engine {

// An off-screen drawing surface of 24 or 32 bits per pixel whose pixel memory is read and written
// directly. Rows run bottom-up: the first row in memory is the lowest row of the picture, and
// every row is padded to a multiple of 4 bytes.
class cDIBSection {
public:
    cDIBSection();
    ~cDIBSection();
    cDIBSection(const cDIBSection&) = delete;
    cDIBSection& operator=(const cDIBSection&) = delete;

    // The 40-byte bitmap information header (little-endian), as bitmap files and AVI streams
    // carry it.
    const std::uint8_t* PointerToBitmapInfo() const { return info_.data(); }
    std::int32_t SizeBitmapInfo() const { return InfoHeaderSize; }

    // Makes a new zero-filled surface, releasing the old one first. Channels 3 gives 24 bits per
    // pixel, anything else 32. False when width or height is not positive or the memory cannot
    // be had; the surface is then empty.
    bool Create(std::int32_t width, std::int32_t height, std::int32_t channels);

    // All of these read 0 while there is no pixel memory.
    std::int32_t BytesPerScanLine() const;
    std::int32_t dib_width() const;
    std::int32_t dib_height() const;
    std::int32_t dib_channels() const;

    // Null while there is no pixel memory.
    std::uint8_t* DIBSectionBitsPtr() { return bits_.get(); }
    const std::uint8_t* DIBSectionBitsPtr() const { return bits_.get(); }

    // The pixel memory seen as an image, without a copy: Format_BGR888 for 24 bits, Format_RGB32
    // for 32, rows in memory order (bottom-up). Null while there is no surface. The image is
    // valid until the next Create or CleanUp.
    QImage image();

    void CleanUp();

    static constexpr std::int32_t InfoHeaderSize = 40;

private:
    struct FreeBits {
        void operator()(std::uint8_t* bits) const { std::free(bits); }
    };

    std::int32_t headerField(int offset) const;
    void setHeaderField(int offset, std::int32_t value);
    std::int16_t bitsPerPixel() const;

    // The header followed by one palette entry, kept at 0.
    std::array<std::uint8_t, InfoHeaderSize + 4> info_{};
    std::unique_ptr<std::uint8_t, FreeBits> bits_;
};

} // namespace engine
