/*
 * Checks the JPEG encoder by a round trip: pictures are built bottom-up in memory, encoded,
 * decoded again top row first, and compared at two opposite corners. The flip between the two row
 * orders is what the corner checks catch. Further tests cover the limits of the arguments and what
 * a failed write does to a file that already exists.
 */
#include "platform/jpeg/JpegEncoder.h"

#include "common/RuntimeError.h"
#include "tests/platform/jpeg/JpegDecode.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using platform::jpeg::BottomUpBgr;

// A bottom-up BGR picture whose top half (the last rows in memory) is red and bottom half blue.
struct TwoBands {
    // Rows are rounded up to a multiple of four bytes: 161 pixels take 483 bytes and get a stride
    // of 484, while 320 pixels take 960 and need no padding.
    TwoBands(int w, int h) : width(w), height(h), stride((w * 3 + 3) & ~3) {
        bits.assign(static_cast<std::size_t>(stride) * h, 0xEE); // padding the encoder must skip
        for (int row = 0; row < h; ++row) {
            // Memory row 0 is the lowest row of the picture, so with h = 120 the rows 60 to 119
            // are the upper half.
            const bool top = row >= h / 2;
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = bits.data() + row * stride + 3 * x;
                p[0] = top ? 0 : 255;
                p[1] = 0;
                p[2] = top ? 255 : 0;
            }
        }
    }
    BottomUpBgr picture() const { return {bits.data(), width, height, stride}; }

    int width;
    int height;
    int stride;
    std::vector<std::uint8_t> bits;
};

TEST(JpegEncoder, KeepsThePictureUprightAtAwkwardWidths) {
    // Widths 161 and 1 leave one padding byte per row and 320 leaves none, so an encoder that
    // ignores the stride would shear the first picture.
    for (const auto& [w, h] : {std::pair{161, 120}, std::pair{320, 240}, std::pair{1, 16}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        TwoBands source(w, h);
        const auto decoded = jpegtest::decode(platform::jpeg::encodeJpeg(source.picture(), 90));
        ASSERT_TRUE(decoded.ok);
        ASSERT_EQ(decoded.width, w);
        ASSERT_EQ(decoded.height, h);
        const auto* topLeft = decoded.pixel(0, 0);
        const auto* bottomRight = decoded.pixel(w - 1, h - 1);
        // JPEG is lossy, so the colours are held to wide bounds instead of exact values.
        EXPECT_GT(topLeft[2], 180) << "red stays on top";
        EXPECT_LT(topLeft[0], 80);
        EXPECT_GT(bottomRight[0], 180) << "blue stays at the bottom";
        EXPECT_LT(bottomRight[2], 80);
    }
}

TEST(JpegEncoder, SizesItsOwnBufferForNoisyTinyPictures) {
    // Random noise at top quality compresses worse than raw: a buffer sized from the picture
    // alone is too small here.
    const int w = 2;
    const int h = 2;
    // Two pixels take 6 bytes, padded to a stride of 8, for two rows.
    std::vector<std::uint8_t> bits(8 * 2);
    for (auto& b : bits)
        b = static_cast<std::uint8_t>(QRandomGenerator::global()->bounded(256));
    const QByteArray jpeg = platform::jpeg::encodeJpeg({bits.data(), w, h, 8}, 100);
    EXPECT_GT(jpeg.size(), 4 * w * h);
    EXPECT_TRUE(jpegtest::decode(jpeg).ok);
}

TEST(JpegEncoder, RefusesWhatItCannotEncode) {
    TwoBands source(16, 16);
    const BottomUpBgr good = source.picture();
    const struct {
        const char* what;
        BottomUpBgr picture;
        int quality;
    } cases[] = {
        {"quality 0", good, 0},
        {"quality 101", good, 101},
        {"no pixels", {nullptr, 16, 16, good.bytesPerLine}, 75},
        {"zero width", {good.bits, 0, 16, good.bytesPerLine}, 75},
        {"zero height", {good.bits, 16, 0, good.bytesPerLine}, 75},
        {"rows shorter than the width", {good.bits, 16, 16, 40}, 75},
    };
    // Each case spoils one argument of a call that otherwise works. In the last, 16 pixels need 48
    // bytes per row but the stride is 40.
    for (const auto& c : cases)
        EXPECT_THROW(platform::jpeg::encodeJpeg(c.picture, c.quality), common::RuntimeError)
            << c.what;
    // Both ends of the quality range, 1 and 100, are accepted.
    EXPECT_NO_THROW(platform::jpeg::encodeJpeg(good, 1));
    EXPECT_NO_THROW(platform::jpeg::encodeJpeg(good, 100));
}

TEST(JpegEncoder, WritesAFileOrLeavesTheOldOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath("s.bmp");
    TwoBands source(64, 48);
    platform::jpeg::writeJpegFile(source.picture(), 91, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto decoded = jpegtest::decode(file.readAll());
    // The same QFile is opened again below, and open() fails on a file that is still open.
    file.close();
    EXPECT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.width, 64);

    EXPECT_THROW(platform::jpeg::writeJpegFile(source.picture(), 0, path), common::RuntimeError);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(jpegtest::decode(file.readAll()).ok) << "a failed write keeps the old file";

    EXPECT_THROW(
        platform::jpeg::writeJpegFile(source.picture(), 75, dir.filePath("missing/dir/x.jpg")),
        common::RuntimeError);
}

} // namespace
