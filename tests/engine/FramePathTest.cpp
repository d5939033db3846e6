#include "engine/FrameSurface.h"
#include "tests/engine/WorkerFixture.h"

#include <algorithm>
#include <vector>

namespace {

using workerfakes::FrameBuilder;

// A frame whose pixel at (x, row from the top) is blue x, green that row, red the tag.
std::shared_ptr<platform::capture::GrabbedFrame> coded(int width, int height, std::uint8_t tag) {
    FrameBuilder frame(width, height);
    // The builder counts rows from the bottom, so the top row goes to row height - 1. Coordinates
    // are cut to one byte, so they stay distinct only up to a width or height of 256.
    for (int fromTop = 0; fromTop < height; ++fromTop)
        for (int x = 0; x < width; ++x)
            frame.set(x, height - 1 - fromTop, static_cast<std::uint8_t>(x),
                      static_cast<std::uint8_t>(fromTop), tag);
    return frame.frame();
}

// The surface's pixel at (x, row from the top) as blue, green, red.
std::array<int, 3> surfacePixel(const engine::cDIBSection& surface, int x, int fromTop) {
    // Rows are padded to four bytes, so the row length comes from the surface. On a 10 by 6
    // surface a row takes 32 bytes, and pixel 2 of the top row starts at 5 * 32 + 6 = 166.
    const std::uint8_t* p = surface.DIBSectionBitsPtr() +
                            (surface.dib_height() - 1 - fromTop) * surface.BytesPerScanLine() +
                            3 * x;
    return {p[0], p[1], p[2]};
}

class FramePathTest : public WorkerFixture {};

TEST_F(FramePathTest, FramesLandAtTheTopLeftClippedToTheSurface) {
    const int w = 10;
    const int h = 6;
    struct Case {
        const char* what;
        int width;
        int height;
    };
    for (const Case& c : {Case{"equal", w, h}, Case{"smaller", 4, 3}, Case{"larger", 17, 9},
                          Case{"wider and lower", 15, 2}}) {
        SCOPED_TRACE(c.what);
        worker->setFrameSource(nullptr);
        grabber = std::make_shared<platform::capture::ScriptedGrabber>();
        connect(coded(w, h, 1));
        worker->MyFrameCallback2(); // the surface now shows the tag-1 picture everywhere
        grabber->push(coded(c.width, c.height, 2));
        worker->MyFrameCallback2();
        const auto& surface = worker->surface();
        ASSERT_EQ(surface.dib_width(), w);
        for (int fromTop = 0; fromTop < h; ++fromTop) {
            for (int x = 0; x < w; ++x) {
                const bool covered = x < c.width && fromTop < c.height;
                const std::array<int, 3> expected{x, fromTop, covered ? 2 : 1};
                ASSERT_EQ(surfacePixel(surface, x, fromTop), expected)
                    << "at " << x << "," << fromTop;
            }
        }
    }
}

TEST_F(FramePathTest, WithoutOverlayTheSurfaceHoldsTheBareFrame) {
    // A width of 161 makes 483 bytes, padded to 484, so a row step without padding would shift the
    // picture.
    connect(coded(161, 20, 7));
    worker->setDateOverlay(false);
    worker->MyFrameCallback2();
    const auto& surface = worker->surface();
    for (int fromTop = 0; fromTop < 20; ++fromTop)
        for (int x = 0; x < 161; x += 8)
            ASSERT_EQ(surfacePixel(surface, x, fromTop), (std::array<int, 3>{x, fromTop, 7}));
}

TEST_F(FramePathTest, OverlayIsGreenInTheTopRowsAndNeverReachesTheScannedFrame) {
    const int w = 160;
    const int h = 120;
    const auto frame = FrameBuilder(w, h, 0).frame();
    connect(frame);
    worker->setDateOverlay(true);
    worker->setCamname("Front door camera with a name far longer than the picture is wide");
    worker->MyFrameCallback2();

    const auto& surface = worker->surface();
    int green = 0;
    int lowestGreenRow = -1;
    for (int fromTop = 0; fromTop < h; ++fromTop) {
        for (int x = 0; x < w; ++x) {
            const auto pixel = surfacePixel(surface, x, fromTop);
            if (pixel == std::array<int, 3>{0, 0, 0})
                continue;
            // Antialiased edges blend towards the text colour: never any red, never more blue
            // than green.
            ASSERT_EQ(pixel[2], 0);
            ASSERT_LE(pixel[0], pixel[1]);
            ++green;
            lowestGreenRow = std::max(lowestGreenRow, fromTop);
            if (pixel == std::array<int, 3>{16, 255, 0})
                ++green;
        }
    }
    EXPECT_GT(green, 50);
    EXPECT_GE(lowestGreenRow, 21) << "the name line starts at row 21";
    EXPECT_LT(lowestGreenRow, 50) << "only the top rows carry text";

    const std::uint8_t* bits = frame->bits();
    for (int i = 0; i < frame->bytesPerLine() * h; ++i)
        ASSERT_EQ(bits[i], 0) << "the frame the scan reads is untouched";
}

TEST_F(FramePathTest, FailingSourceLeavesTheLastPicture) {
    connect(coded(8, 4, 3));
    worker->MyFrameCallback2();
    // A failed grab must not escape from the callback, since the picture already drawn is still
    // good to show.
    grabber->failNext(true);
    EXPECT_NO_THROW(worker->MyFrameCallback2());
    EXPECT_EQ(surfacePixel(worker->surface(), 5, 2), (std::array<int, 3>{5, 2, 3}));
}

TEST_F(FramePathTest, NoFrameYetKeepsThePictureItsSizeAndTheFrameTheScanReads) {
    connect(coded(8, 4, 3));
    worker->MyFrameCallback2();
    // The takes below yield an empty frame, which is a different case from a source that fails.
    for (int take = 0; take < 3; ++take)
        grabber->push(nullptr);
    EXPECT_NO_THROW(worker->MyFrameCallback2());
    EXPECT_EQ(surfacePixel(worker->surface(), 5, 2), (std::array<int, 3>{5, 2, 3}));
    // Without a frame the resize reports false and keeps the old size of 8.
    EXPECT_FALSE(worker->resize());
    EXPECT_EQ(worker->getSizeX(), 8);
    worker->MyFrameinit();
    // The scan still has the earlier frame to read, or this point could not be looked up.
    EXPECT_NO_THROW(worker->checkother_point(4, 0));
}

TEST_F(FramePathTest, DisconnectedOrNeverSizedWorkerDoesNothing) {
    EXPECT_NO_THROW(worker->MyFrameCallback2());
    EXPECT_NO_THROW(worker->resize());
    EXPECT_THROW(worker->getSizeX(), common::RuntimeError);
    // A frame source but no resize yet: nothing to draw on.
    grabber->push(coded(8, 4, 3));
    worker->setFrameSource(grabber);
    worker->setDateOverlay(true);
    EXPECT_NO_THROW(worker->MyFrameCallback2());
}

TEST_F(FramePathTest, ResizeFollowsANewFrameSize) {
    connect(coded(8, 4, 3));
    EXPECT_EQ(worker->getSizeX(), 8);
    grabber->push(coded(12, 6, 3));
    // The resize takes a frame itself and adopts that frame's size.
    worker->resize();
    EXPECT_EQ(worker->getSizeX(), 12);
    EXPECT_EQ(worker->surface().dib_height(), 6);
    // The mask grows with the surface: (11, 5) is the last point of a 12 by 6 picture, and column
    // 12 is already outside.
    EXPECT_EQ(worker->getpicmask(11, 5), 0);
    EXPECT_THROW(worker->getpicmask(12, 0), common::RuntimeError);
}

// The bytes of a surface's picture, rows from the top, after one overlay drew the first date and
// then the second on a patterned background: the second text replaces the first one's cell.
std::vector<std::uint8_t> overlaid(int width, int height, int channels, const QString& first,
                                   const QString& second) {
    engine::cDIBSection surface;
    surface.Create(width, height, channels);
    const int rowBytes = width * (channels == 3 ? 3 : 4);
    const auto row = [&](int fromTop) {
        return surface.DIBSectionBitsPtr() + (height - 1 - fromTop) * surface.BytesPerScanLine();
    };
    engine::FrameOverlay overlay;
    for (const QString& date : {first, second}) {
        for (int fromTop = 0; fromTop < height; ++fromTop)
            for (int i = 0; i < rowBytes; ++i)
                row(fromTop)[i] = static_cast<std::uint8_t>(i * 7 + fromTop * 13);
        overlay.draw(surface, date, QStringLiteral("Garden"));
    }
    std::vector<std::uint8_t> picture;
    for (int fromTop = 0; fromTop < height; ++fromTop)
        picture.insert(picture.end(), row(fromTop), row(fromTop) + rowBytes);
    return picture;
}

TEST(FrameOverlay, ACutPictureIsTheSameCornerOfALargerOne) {
    const QString date = QStringLiteral("01/05/2024 14:03:09");
    const QString longer = QStringLiteral("31/12/2023 23:59:59 and more");
    for (const int channels : {3, 4}) {
        SCOPED_TRACE(channels);
        const int pixelBytes = channels == 3 ? 3 : 4;
        const int bigWidth = 200;
        const auto big = overlaid(bigWidth, 60, channels, date, date);
        ASSERT_NE(big, overlaid(bigWidth, 60, channels, longer, longer));
        // Narrower and lower than the text, cutting through both lines.
        for (const auto& [width, height] : {std::pair{200, 60}, {31, 60}, {200, 25}, {1, 9}}) {
            SCOPED_TRACE(testing::Message() << width << "x" << height);
            const auto cut = overlaid(width, height, channels, longer, date);
            for (int fromTop = 0; fromTop < height; ++fromTop) {
                const auto* bigRow = big.data() + fromTop * bigWidth * pixelBytes;
                const auto* cutRow = cut.data() + fromTop * width * pixelBytes;
                ASSERT_TRUE(std::equal(cutRow, cutRow + width * pixelBytes, bigRow)) << fromTop;
            }
        }
    }
}

TEST(GeneralDateText, ShortDateAndLongTimeWithoutZone) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDate day(2024, 5, 1);
    const std::string afternoon =
        engine::generalDateText(QDateTime(day, QTime(13, 45, 10)), english).toStdString();
    // Start and end are compared separately because the space before PM can be a special
    // character, depending on the locale data.
    EXPECT_EQ(afternoon.rfind("5/1/24 1:45:10", 0), 0u) << afternoon;
    EXPECT_EQ(afternoon.substr(afternoon.size() - 2), "PM") << "no zone name after the time";
    EXPECT_EQ(engine::generalDateText(QDateTime(day, QTime(0, 0, 0)), english), "5/1/24")
        << "the date alone at midnight";
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(engine::generalDateText(QDateTime(day, QTime(9, 5, 0)), german).toStdString(),
              "01.05.24 09:05:00");
}

} // namespace
