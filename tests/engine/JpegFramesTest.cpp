#include "tests/engine/WorkerFixture.h"
#include "tests/platform/jpeg/JpegDecode.h"

#include <QFile>

namespace {

using workerfakes::FrameBuilder;

class JpegFramesTest : public WorkerFixture {
protected:
    // A camera of the given size whose picture is red in its top half and blue below.
    void connectTwoBands(int width, int height) {
        FrameBuilder frame(width, height);
        // The builder's rows run from the bottom, so the upper half of the numbers, 60 to 119 for
        // a height of 120, is the top of the picture.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (y >= height / 2)
                    frame.set(x, y, 0, 0, 255);
                else
                    frame.set(x, y, 255, 0, 0);
        connect(frame.frame());
        worker->MyFrameCallback2();
    }
    QString logText() const {
        QFile log(dir.filePath("Sentiv.log"));
        // A log that does not exist and one that is empty both give an empty text.
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }
};

TEST_F(JpegFramesTest, MemoryFrameIsTheJpegFollowedByFourZeroBytesAndDecodesUpright) {
    // The odd width makes padded rows of 484 bytes for 483 bytes of pixels, so wrong row steps
    // would slant the picture.
    connectTwoBands(161, 120);
    const auto frame = worker->capture_and_send("snap.jpg", 80);
    ASSERT_TRUE(frame.has_value());
    ASSERT_GT(frame->size(), 4);
    EXPECT_EQ(frame->right(4), QByteArray(4, '\0'));
    const QByteArray jpeg = frame->left(frame->size() - 4);
    // FF D9 is the marker that ends a JPEG stream.
    EXPECT_TRUE(jpeg.endsWith("\xFF\xD9")) << "a complete stream before the four zeros";
    const auto decoded = jpegtest::decode(jpeg);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.width, 161);
    EXPECT_EQ(decoded.height, 120);
    // Decoded pixels are read as blue, green, red. The limit of 200 leaves room for loss in the
    // encoding, and rows 10 and 110 lie well away from the border at row 60.
    EXPECT_GT(decoded.pixel(80, 10)[2], 200) << "red stays on top";
    EXPECT_GT(decoded.pixel(80, 110)[0], 200) << "blue stays below";
    EXPECT_FALSE(QFile::exists(dir.filePath("snap.jpg"))) << "no file is written";
}

TEST_F(JpegFramesTest, StoppedDetectionGivesNoArrayUntilItStartsAgain) {
    connectTwoBands(32, 16);
    EXPECT_TRUE(worker->capture_and_send("", 50).has_value()) << "before the first start";
    worker->StopAction();
    EXPECT_FALSE(worker->capture_and_send("", 50).has_value());
    startDetection();
    EXPECT_TRUE(worker->capture_and_send("", 50).has_value());
}

TEST_F(JpegFramesTest, OneZeroByteWhenNothingCanBeEncoded) {
    const QByteArray failed(1, '\0');
    EXPECT_EQ(worker->capture_and_send("", 50), failed) << "never sized";
    connect(FrameBuilder(0, 0).frame());
    EXPECT_EQ(worker->capture_and_send("", 50), failed) << "zero surface";
    grabber->push(FrameBuilder(16, 16).frame());
    worker->resize();
    // Qualities from 1 to 100 are accepted, both ends included. Others are refused, not moved into
    // the range.
    for (const std::int16_t quality :
         {std::int16_t{0}, std::int16_t{101}, std::int16_t{-5}, std::int16_t{32767}})
        EXPECT_EQ(worker->capture_and_send("", quality), failed) << quality;
    EXPECT_GT(worker->capture_and_send("", 1)->size(), 4);
    EXPECT_GT(worker->capture_and_send("", 100)->size(), 4);
}

TEST_F(JpegFramesTest, SavedPictureDecodes) {
    connectTwoBands(64, 48);
    // The quality is handed over when detection starts, so it has to be set before that call.
    detection.iPicQuality = 91;
    startDetection();
    // The name ends in bmp, yet the content is JPEG: the ending does not choose the format.
    const QString snapshot = dir.filePath("s.bmp");
    ASSERT_TRUE(worker->capture_and_save(snapshot));
    QFile file(snapshot);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto decoded = jpegtest::decode(file.readAll());
    EXPECT_TRUE(decoded.ok);
    EXPECT_GT(decoded.pixel(5, 5)[2], 200);
    EXPECT_TRUE(form.status.shown.isEmpty());
}

TEST_F(JpegFramesTest, FailedSaveIsShownAndLoggedWhenRecording) {
    connectTwoBands(64, 48);
    detection.iPicQuality = 91;
    worker->setCamIndex(0);
    const QString unwritable = dir.filePath("no/such/folder/s.bmp");

    detection.writelog = false;
    startDetection();
    EXPECT_FALSE(worker->capture_and_save(unwritable));
    EXPECT_EQ(form.status.shown, QStringList{"Error when saving to JPEG"});
    EXPECT_TRUE(logText().isEmpty());

    detection.writelog = true;
    startDetection();
    EXPECT_FALSE(worker->capture_and_save(unwritable));
    EXPECT_TRUE(logText().endsWith(",\"Video1\",\"Error when saving to JPEG\"\r\n"))
        << logText().toStdString();

    engine::cCheck unsized(runtime, sound, dir.path());
    EXPECT_FALSE(unsized.capture_and_save(dir.filePath("x.jpg"))) << "no surface, no form";
}

} // namespace
