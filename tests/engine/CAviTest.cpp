/*
 * Writes short clips with cAVI into a temporary folder and then parses the finished files, so the
 * checks rest on the bytes on disk as well as on the frame counter. InitAvi, WriteAvi and CloseAvi
 * run in that order on a 64 by 48 surface, and a file is read back only after CloseAvi. The
 * compressor choice travels through the global AviCompressOptions, so the fixture resets it before
 * and after a test to keep one test's choice out of the next.
 */
#include "engine/cAVI.h"
#include "engine/cDIBSection.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace engine {
namespace {

// What the clip's headers say, read straight from the RIFF chunks.
struct ClipHeaders {
    // Stays -1 when no main header is found, which tells a broken file from a clip of zero frames.
    std::int32_t totalFrames = -1;
    std::uint32_t scale = 0;
    std::uint32_t rate = 0;
    QByteArray handler;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t movieFrames = 0; // "00dc"/"00db" chunks in the movie list
};

// Looks for the first match of each tag instead of walking the nested lists. A tag is followed by
// a 4-byte size, so field offsets count from tag + 8; the frame total, for example, sits 16 bytes
// into the main header.
ClipHeaders readHeaders(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray avi = file.readAll();
    ClipHeaders h;
    auto u32 = [&](qsizetype at) { return qFromLittleEndian<std::uint32_t>(avi.constData() + at); };
    if (avi.size() < 12 || !avi.startsWith("RIFF") || avi.mid(8, 4) != "AVI ")
        return h;
    const qsizetype avih = avi.indexOf("avih");
    if (avih >= 0)
        h.totalFrames = std::int32_t(u32(avih + 8 + 16));
    const qsizetype strh = avi.indexOf("strh");
    if (strh >= 0) {
        h.handler = avi.mid(strh + 8 + 4, 4);
        h.scale = u32(strh + 8 + 20);
        h.rate = u32(strh + 8 + 24);
    }
    const qsizetype strf = avi.indexOf("strf");
    if (strf >= 0) {
        h.width = std::int32_t(u32(strf + 8 + 4));
        h.height = std::int32_t(u32(strf + 8 + 8));
    }
    const qsizetype movi = avi.indexOf("movi");
    // Walks neighbouring chunks and stops at the first id that is not a frame.
    for (qsizetype at = movi + 4; movi >= 0 && at + 8 <= avi.size();) {
        const QByteArray id = avi.mid(at, 4);
        if (id != "00dc" && id != "00db")
            break;
        ++h.movieFrames;
        // Chunk data is padded to an even length that the size field leaves out: a size of 5 moves
        // on by 8 + 6 = 14 bytes.
        at += 8 + ((u32(at + 4) + 1) & ~1u);
    }
    return h;
}

class CAviTest : public ::testing::Test {
protected:
    void SetUp() override {
        AviCompressOptions = {};
        ASSERT_TRUE(surface.Create(64, 48, 3));
    }
    void TearDown() override { AviCompressOptions = {}; }

    QString clip(const char* name) { return folder.filePath(QString::fromLatin1(name)); }
    // Asks the surface for its scan line size, so the result follows when a test creates it again
    // with 4 channels.
    std::int32_t frameSize() { return surface.BytesPerScanLine() * surface.dib_height(); }

    QTemporaryDir folder;
    cDIBSection surface;
    cAVI avi;
};

TEST_F(CAviTest, FramesOfTheSurfaceMakeACompleteClip) {
    // The second pass reuses the cAVI object and the file name, so it must give five frames again,
    // not ten.
    for (std::int32_t channels : {3, 4}) {
        SCOPED_TRACE(channels);
        ASSERT_TRUE(surface.Create(64, 48, channels));
        avi.InitAvi(clip("a.avi"), 16, surface);
        EXPECT_EQ(AviCompressOptions.handler, platform::capture::HandlerUncompressed);
        EXPECT_EQ(AviCompressOptions.flags, platform::capture::CompressOptionsValid);
        for (int i = 0; i < 5; ++i)
            avi.WriteAvi(surface.DIBSectionBitsPtr(), frameSize());
        EXPECT_EQ(avi.frameCounter(), 5);
        avi.CloseAvi();
        EXPECT_EQ(avi.frameCounter(), 0);

        const ClipHeaders h = readHeaders(clip("a.avi"));
        EXPECT_EQ(h.totalFrames, 5);
        EXPECT_EQ(h.movieFrames, 5);
        EXPECT_EQ(h.width, 64);
        EXPECT_EQ(h.height, 48);
        // Only the quotient is fixed: 16/1 and 160/10 both mean 16 frames a second.
        EXPECT_EQ(double(h.rate) / h.scale, 16.0);
    }
}

TEST_F(CAviTest, FrameRateIsBroughtIntoOneToThirty) {
    const std::pair<std::int32_t, double> rates[] = {{0, 1}, {-5, 1}, {1, 1}, {30, 30}, {45, 30}};
    for (auto [asked, expected] : rates) {
        avi.InitAvi(clip("rate.avi"), asked, surface);
        avi.WriteAvi(surface.DIBSectionBitsPtr(), frameSize());
        avi.CloseAvi();
        const ClipHeaders h = readHeaders(clip("rate.avi"));
        // A missing stream header leaves scale at 0, so this stops the test before the division.
        ASSERT_GT(h.scale, 0u) << asked;
        EXPECT_EQ(double(h.rate) / h.scale, expected) << asked;
    }
}

TEST_F(CAviTest, AFailedWriteKeepsThePosition) {
    avi.WriteAvi(surface.DIBSectionBitsPtr(), frameSize()); // nothing is open
    EXPECT_EQ(avi.frameCounter(), 0);
    avi.InitAvi(clip("b.avi"), 10, surface);
    avi.WriteAvi(surface.DIBSectionBitsPtr(), frameSize());
    // One byte short of a frame, like the null buffer below, is refused without moving the
    // counter; the next good write makes it 2.
    avi.WriteAvi(surface.DIBSectionBitsPtr(), frameSize() - 1);
    avi.WriteAvi(nullptr, frameSize());
    EXPECT_EQ(avi.frameCounter(), 1);
    avi.WriteAvi(surface.DIBSectionBitsPtr(), frameSize());
    avi.CloseAvi();
    EXPECT_EQ(readHeaders(clip("b.avi")).totalFrames, 2);
}

TEST_F(CAviTest, ChosenCompressorIsUsedAndAnUnknownOneWritesNothing) {
    AviCompressOptions.handler = platform::capture::HandlerMotionJpeg;
    avi.InitAvi(clip("m.avi"), 10, surface);
    avi.WriteAvi(surface.DIBSectionBitsPtr(), frameSize());
    avi.CloseAvi();
    const ClipHeaders h = readHeaders(clip("m.avi"));
    EXPECT_EQ(h.handler, QByteArray("MJPG"));
    EXPECT_EQ(h.totalFrames, 1);

    // No compressor answers to this code, so the counter stays at 0, and CloseAvi must still cope.
    AviCompressOptions.handler = platform::capture::fourCC("ZZZZ");
    avi.InitAvi(clip("z.avi"), 10, surface);
    avi.WriteAvi(surface.DIBSectionBitsPtr(), frameSize());
    EXPECT_EQ(avi.frameCounter(), 0);
    avi.CloseAvi();
}

TEST_F(CAviTest, AnUnwritablePlaceFailsSilently) {
    // The parent folders don't exist. The failure shows only in the counter, and an exception
    // would fail the test.
    avi.InitAvi(folder.filePath(QStringLiteral("no/such/folder/c.avi")), 10, surface);
    avi.WriteAvi(surface.DIBSectionBitsPtr(), frameSize());
    EXPECT_EQ(avi.frameCounter(), 0);
    avi.CloseAvi();
}

} // namespace
} // namespace engine
