#include "engine/cdib.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace engine {
namespace {

// A packed bitmap: information header followed by the pixel bytes.
QByteArray packed(std::int32_t width, std::int32_t height, std::int16_t bitCount,
                  std::int32_t sizeImage) {
    // Fields that are not set below stay zero, among them the compression field, where zero means
    // uncompressed pixels.
    QByteArray bytes(40, '\0');
    qToLittleEndian<std::int32_t>(40, bytes.data());
    qToLittleEndian<std::int32_t>(width, bytes.data() + 4);
    qToLittleEndian<std::int32_t>(height, bytes.data() + 8);
    qToLittleEndian<std::int16_t>(1, bytes.data() + 12);
    qToLittleEndian<std::int16_t>(bitCount, bytes.data() + 14);
    // The image size is written as given and not worked out from width and depth, so a test can
    // make the header disagree with itself.
    qToLittleEndian<std::int32_t>(sizeImage, bytes.data() + 20);
    qToLittleEndian<std::int32_t>(2835, bytes.data() + 24);
    // Gives 1, 8, 15 and so on, so neighbouring bytes differ and a shifted copy is noticed. A
    // negative size adds no pixels.
    for (int i = 0; i < std::max(sizeImage, 0); ++i)
        bytes.append(char(i * 7 + 1));
    return bytes;
}

const std::uint8_t* bytesOf(const QByteArray& a) {
    // The pointer lives only as long as the array. For a temporary that is the end of the calling
    // statement, so the bitmap has to copy within its call.
    return reinterpret_cast<const std::uint8_t*>(a.constData());
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failure here leaves only this helper; the calling test runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class CdibTest : public ::testing::Test {
protected:
    cdib dib;
    QTemporaryDir folder;
};

TEST_F(CdibTest, BytesPerScanLinePadsEveryDepthToFourBytes) {
    // A row's bits are rounded up to whole groups of 32. Five pixels of 24 bits need 15 bytes and
    // take 16, and 33 pixels of 1 bit need 5 bytes and take 8.
    struct Case {
        std::int16_t bits;
        std::int32_t width;
        std::int32_t expected;
    } cases[] = {{24, 5, 16}, {24, 3, 12}, {4, 7, 4},  {1, 1, 4},
                 {1, 33, 8},  {8, 5, 8},   {32, 3, 12}};
    for (const Case& c : cases) {
        // The image size of 4 only has to be above zero for the bitmap to be accepted. The row
        // length must come from width and depth.
        ASSERT_TRUE(dib.CreateFromPackedDIBPointer(bytesOf(packed(c.width, 1, c.bits, 4))));
        EXPECT_EQ(dib.BytesPerScanLine(), c.expected) << c.bits << " bits x " << c.width;
    }
}

TEST_F(CdibTest, PackedBitmapWithoutImageSizeIsRefused) {
    const QByteArray bitmap = packed(3, 2, 24, 0);
    // The bitmap format allows a zero image size for uncompressed pixels, but this class does not
    // work it out and refuses.
    EXPECT_FALSE(dib.CreateFromPackedDIBPointer(bytesOf(bitmap)));
    EXPECT_EQ(dib.width(), 3); // the header keeps what was copied
    EXPECT_EQ(dib.PointerToBits(), nullptr);
    EXPECT_FALSE(dib.CreateFromPackedDIBPointer(nullptr));
}

TEST_F(CdibTest, PackedBitmapRoundTripsThroughABmpFile) {
    const QByteArray bitmap = packed(3, 2, 24, 24);
    ASSERT_TRUE(dib.CreateFromPackedDIBPointer(bytesOf(bitmap)));
    EXPECT_EQ(dib.FileType(), 19778);
    EXPECT_EQ(dib.SizeFileHeader(), 24 + 54);
    EXPECT_EQ(dib.BitOffset(), 54);
    EXPECT_EQ(dib.SizeBitmapInfo(), 40);

    // A longer file of the same name must not leave a tail behind.
    const QString path = folder.filePath(QStringLiteral("s.bmp"));
    writeFile(path, QByteArray(500, 'x'));
    ASSERT_TRUE(dib.WriteToFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    ASSERT_EQ(written.size(), 54 + 24);
    EXPECT_EQ(written.left(2), QByteArray("BM"));
    EXPECT_EQ(qFromLittleEndian<std::int32_t>(written.constData() + 2), written.size());
    EXPECT_EQ(qFromLittleEndian<std::int32_t>(written.constData() + 10), 54);
    EXPECT_EQ(written.mid(14), bitmap);

    cdib back;
    ASSERT_TRUE(back.CreateFromFile(path));
    EXPECT_EQ(back.width(), 3);
    EXPECT_EQ(back.height(), 2);
    EXPECT_EQ(back.BitCount(), 24);
    EXPECT_EQ(back.Planes(), 1);
    EXPECT_EQ(back.XPPM(), 2835);
    EXPECT_EQ(back.SizeImage(), 24);
    EXPECT_EQ(back.SizeInfoHeader(), 40);
    EXPECT_EQ(back.BitOffset(), 54);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(back.PointerToBits()), 24), bitmap.mid(40));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(back.PointerToBitmapInfo()), 40),
              bitmap.left(40));
    EXPECT_FALSE(back.readProblem());
}

TEST_F(CdibTest, FilesThatAreNotWholeBitmapsAreRefusedWithTheirProblem) {
    QByteArray valid = QByteArray("BM") + QByteArray(12, '\0') + packed(3, 2, 24, 24);
    qToLittleEndian<std::int32_t>(54, valid.data() + 10);
    QByteArray notBm = valid;
    notBm[0] = 'X';
    QByteArray truncated = valid.left(60); // the header promises 24 pixel bytes
    QByteArray offsetPastEnd = valid;
    qToLittleEndian<std::int32_t>(1 << 30, offsetPastEnd.data() + 10);
    QByteArray hugeImage = valid;
    qToLittleEndian<std::int32_t>(0x7fffff00, hugeImage.data() + 14 + 20);

    const QString unsupported = QStringLiteral("File is not a supported bitmap format:\r\n");
    struct Case {
        const char* what;
        std::optional<QByteArray> content;
        QString message;
        bool critical;
    } cases[] = {
        {"missing", std::nullopt, QStringLiteral("File does not exist:\r\n"), true},
        {"not BM", notBm, unsupported, false},
        {"shorter than a header", QByteArray("BM"), unsupported, false},
        {"truncated pixels", truncated, unsupported, false},
        {"offset past the end", offsetPastEnd, unsupported, false},
        {"image size past the end", hugeImage, unsupported, false},
    };
    ASSERT_TRUE(dib.CreateFromPackedDIBPointer(bytesOf(packed(5, 5, 24, 80))));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = folder.filePath(QString::fromLatin1(c.what) + ".bmp");
        if (c.content)
            writeFile(path, *c.content);
        EXPECT_FALSE(dib.CreateFromFile(path));
        ASSERT_TRUE(dib.readProblem());
        EXPECT_EQ(dib.readProblem()->text, c.message + path);
        EXPECT_EQ(dib.readProblem()->critical, c.critical);
        EXPECT_EQ(dib.width(), 5); // a failed read leaves the bitmap as it was
    }
    const QString whole = folder.filePath(QStringLiteral("whole.bmp"));
    writeFile(whole, valid);
    ASSERT_TRUE(dib.CreateFromFile(whole));
    EXPECT_FALSE(dib.readProblem()) << "a read that succeeds leaves no problem behind";
}

TEST_F(CdibTest, WriteToAnUnwritablePlaceReportsFailure) {
    ASSERT_TRUE(dib.CreateFromPackedDIBPointer(bytesOf(packed(3, 2, 24, 24))));
    // The folders are not created on the way, so the file cannot be opened.
    EXPECT_FALSE(dib.WriteToFile(folder.filePath(QStringLiteral("no/such/folder/s.bmp"))));
}

} // namespace
} // namespace engine
