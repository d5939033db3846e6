/*
 * Checks a bitmap surface that owns a 40-byte header and zeroed pixel memory. Create builds both
 * for a size and channel count, replacing what was there, and CleanUp or a refused size returns
 * the surface to empty. The tests read the header as raw bytes by offset, and the pixels both
 * directly and through the QImage that image() lays over the same memory.
 */
#include "engine/cDIBSection.h"

#include <cstring>
#include <gtest/gtest.h>
#include <limits>

using engine::cDIBSection;

namespace {

std::int32_t headerField(const cDIBSection& surface, int offset) {
    std::int32_t value = 0;
    // Copied byte by byte, as the address at an offset need not be aligned for the integer.
    std::memcpy(&value, surface.PointerToBitmapInfo() + offset, sizeof value);
    return value;
}

std::int16_t headerShort(const cDIBSection& surface, int offset) {
    std::int16_t value = 0;
    std::memcpy(&value, surface.PointerToBitmapInfo() + offset, sizeof value);
    return value;
}

void expectEmpty(const cDIBSection& surface) {
    EXPECT_EQ(surface.dib_width(), 0);
    EXPECT_EQ(surface.dib_height(), 0);
    EXPECT_EQ(surface.dib_channels(), 0);
    EXPECT_EQ(surface.BytesPerScanLine(), 0);
    EXPECT_EQ(surface.DIBSectionBitsPtr(), nullptr);
    // The header keeps its size even without a picture.
    EXPECT_EQ(surface.SizeBitmapInfo(), 40);
}

struct SurfaceCase {
    std::int32_t width;
    std::int32_t height;
    std::int32_t channels;
    // Bytes in a row, rounded up to a multiple of 4: 161 pixels of 3 bytes take 483 and become
    // 484, while 2 pixels take 6 and become 8. Rows of 4-byte pixels need no padding.
    std::int32_t stride;
    std::int32_t reportedChannels;
};

class SurfaceGeometry : public ::testing::TestWithParam<SurfaceCase> {};

TEST_P(SurfaceGeometry, StrideHeaderAndZeroedMemory) {
    const SurfaceCase c = GetParam();
    cDIBSection surface;
    ASSERT_TRUE(surface.Create(c.width, c.height, c.channels));
    EXPECT_EQ(surface.BytesPerScanLine(), c.stride);
    EXPECT_EQ(surface.dib_width(), c.width);
    EXPECT_EQ(surface.dib_height(), c.height);
    EXPECT_EQ(surface.dib_channels(), c.reportedChannels);

    // Offsets follow the Windows BITMAPINFOHEADER: size, width, height, planes at 12, bits per
    // pixel at 14, compression at 16 and image bytes at 20.
    EXPECT_EQ(headerField(surface, 0), 40);
    EXPECT_EQ(headerField(surface, 4), c.width);
    EXPECT_EQ(headerField(surface, 8), c.height); // positive: bottom-up rows
    EXPECT_EQ(headerShort(surface, 12), 1);
    EXPECT_EQ(headerShort(surface, 14), 8 * c.reportedChannels);
    EXPECT_EQ(headerField(surface, 16), 0);
    EXPECT_EQ(headerField(surface, 20), c.stride * c.height);
    for (int offset = 24; offset < 40; offset += 4)
        EXPECT_EQ(headerField(surface, offset), 0) << offset;

    const std::uint8_t* bits = surface.DIBSectionBitsPtr();
    // Fatal on purpose: the loop below reads through this pointer.
    ASSERT_NE(bits, nullptr);
    const std::size_t size = static_cast<std::size_t>(c.stride) * c.height;
    for (std::size_t i = 0; i < size; ++i)
        ASSERT_EQ(bits[i], 0) << i;
}

INSTANTIATE_TEST_SUITE_P(Surfaces, SurfaceGeometry,
                         ::testing::Values(SurfaceCase{1, 1, 3, 4, 3},
                                           SurfaceCase{161, 2, 3, 484, 3},
                                           SurfaceCase{320, 240, 3, 960, 3},
                                           SurfaceCase{2, 3, 3, 8, 3}, SurfaceCase{1, 1, 4, 4, 4},
                                           SurfaceCase{161, 2, 4, 644, 4},
                                           SurfaceCase{320, 240, 4, 1280, 4},
                                           // Anything but 3 channels makes a 32-bit surface.
                                           SurfaceCase{5, 5, 1, 20, 4}));

TEST(cDIBSectionTest, NeverCreatedSurfaceIsEmpty) {
    cDIBSection surface;
    expectEmpty(surface);
    EXPECT_TRUE(surface.image().isNull());
}

TEST(cDIBSectionTest, RefusedSizesLeaveAnEmptySurface) {
    const struct {
        std::int32_t width, height;
    } refused[] = {
        {0, 10},
        {10, 0},
        {-1, 10},
        {10, -240},
        {std::numeric_limits<std::int32_t>::max(), 1},
        {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()},
        {65536, 65536}};
    for (const auto& size : refused) {
        cDIBSection surface;
        // A valid surface comes first, so the refusal must also discard the earlier picture, not
        // just fail.
        ASSERT_TRUE(surface.Create(8, 8, 3));
        EXPECT_FALSE(surface.Create(size.width, size.height, 3))
            << size.width << "x" << size.height;
        expectEmpty(surface);
    }
}

TEST(cDIBSectionTest, CleanUpEmptiesAndCreateReplaces) {
    cDIBSection surface;
    ASSERT_TRUE(surface.Create(4, 4, 4));
    // Marks all 64 bytes, so that the zeros checked after the next Create, 2 rows of 12, cannot be
    // left over from here.
    std::memset(surface.DIBSectionBitsPtr(), 0xAB, 16 * 4);

    ASSERT_TRUE(surface.Create(3, 2, 3));
    EXPECT_EQ(surface.dib_width(), 3);
    EXPECT_EQ(surface.dib_channels(), 3);
    EXPECT_EQ(surface.BytesPerScanLine(), 12);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(surface.DIBSectionBitsPtr()[i], 0);

    surface.CleanUp();
    expectEmpty(surface);
    EXPECT_EQ(headerField(surface, 0), 40);
    EXPECT_EQ(headerField(surface, 4), 0);
    EXPECT_TRUE(surface.image().isNull());
    // A second CleanUp on an empty surface must change nothing.
    surface.CleanUp();
    expectEmpty(surface);
}

TEST(cDIBSectionTest, ImageSharesThePixelMemoryInMemoryRowOrder) {
    cDIBSection surface;
    ASSERT_TRUE(surface.Create(3, 2, 3));
    // Row 0 of the image is the first row in memory, which is the lowest row of a bottom-up
    // bitmap, so the picture appears upside down in it.
    QImage image = surface.image();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.format(), QImage::Format_BGR888);
    EXPECT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.bytesPerLine(), 12);
    EXPECT_EQ(image.constBits(), surface.DIBSectionBitsPtr());

    // Image row 1 is the second row in memory; the bytes are blue, green, red.
    image.setPixel(2, 1, qRgb(0x11, 0x22, 0x33));
    // Skips one row of 12 bytes and two pixels of 3, which is byte 18.
    const std::uint8_t* pixel = surface.DIBSectionBitsPtr() + 12 + 2 * 3;
    EXPECT_EQ(pixel[0], 0x33);
    EXPECT_EQ(pixel[1], 0x22);
    EXPECT_EQ(pixel[2], 0x11);

    ASSERT_TRUE(surface.Create(2, 2, 4));
    QImage wide = surface.image();
    EXPECT_EQ(wide.format(), QImage::Format_RGB32);
    EXPECT_EQ(wide.bytesPerLine(), 8);
    // Pixel (1, 0) starts at byte 4 with blue, so red is at byte 6.
    wide.setPixel(1, 0, qRgb(0x11, 0x22, 0x33));
    EXPECT_EQ(surface.DIBSectionBitsPtr()[4], 0x33);
    EXPECT_EQ(surface.DIBSectionBitsPtr()[6], 0x11);
}

} // namespace
