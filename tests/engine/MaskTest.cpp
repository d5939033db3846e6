#include "tests/engine/WorkerFixture.h"

#include <QFile>

namespace {

using workerfakes::FrameBuilder;

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // A missing file also gives an empty array, so a test that must tell the two apart checks for
    // existence as well.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class MaskTest : public WorkerFixture {
protected:
    // Excluded mask points, as (x, bitmap row) pairs.
    std::vector<std::array<int, 2>> excluded() const {
        // Points are collected row by row from the bottom, and expected lists must use the same
        // order. Values other than 1 are not counted here.
        std::vector<std::array<int, 2>> points;
        for (std::int16_t y = 0; y < 6; ++y)
            for (std::int16_t x = 0; x < 8; ++x)
                if (worker->getpicmask(x, y) == 1)
                    points.push_back({x, y});
        return points;
    }
};

TEST_F(MaskTest, RectanglesExcludeTheirPartInsideThePicture) {
    struct Case {
        const char* what;
        // Both corners belong to the rectangle. Row 2 from the top of 6 rows is bitmap row 5 - 2 =
        // 3, so the single pixel (3, 2) ends up at (3, 3).
        std::int16_t sx, sy, ex, ey;
        std::vector<std::array<int, 2>> expected;
    };
    const Case cases[] = {
        {"one pixel", 3, 2, 3, 2, {{3, 3}}},
        {"top row of the picture is the last bitmap row", 0, 0, 1, 0, {{0, 5}, {1, 5}}},
        {"partly outside", 6, 4, 20, 9, {{6, 0}, {7, 0}, {6, 1}, {7, 1}}},
        {"from beyond the top-left", -5, -5, 0, 0, {{0, 5}}},
        {"reversed corners", 4, 4, 2, 2, {}},
        {"wholly outside", 9, 7, 12, 9, {}},
    };
    connect(FrameBuilder(8, 6).frame());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one worker and each rectangle adds to the mask, so it is cleared by hand
        // first.
        for (std::int16_t y = 0; y < 6; ++y)
            for (std::int16_t x = 0; x < 8; ++x)
                worker->setpicmask(x, y, 0);
        worker->putpstart(c.sx, c.sy);
        worker->putpend(c.ex, c.ey);
        EXPECT_EQ(excluded(), c.expected);
        std::int16_t x = 0;
        std::int16_t y = 0;
        worker->getpstart(x, y);
        // The corners come back as they were given, even where they lie outside the picture and
        // only a part was excluded.
        EXPECT_EQ((std::array<int, 2>{x, y}), (std::array<int, 2>{c.sx, c.sy}));
        worker->getpend(x, y);
        EXPECT_EQ((std::array<int, 2>{x, y}), (std::array<int, 2>{c.ex, c.ey}));
    }
}

TEST_F(MaskTest, HugeRectangleIsClippedBeforeItIsWalked) {
    connect(FrameBuilder(8, 6).frame());
    // The corners span 65536 points each way, over four thousand million in all. That span does
    // not fit in 16 bits either, so the limits must be cut to the 8 by 6 picture first.
    worker->putpstart(-32768, -32768);
    worker->putpend(32767, 32767);
    EXPECT_EQ(excluded().size(), 48u);
}

TEST_F(MaskTest, LoadTakesOnlyAFileOfExactlyTheFrameSize) {
    const QString path = dir.filePath("mask0");
    QByteArray exact(8 * 6, '\0');
    exact[2 * 8 + 5] = 1; // column 5 of bitmap row 2
    // Reads back as 255: mask bytes are kept as they are and not reduced to 0 or 1.
    exact[0] = '\xff';
    struct Case {
        const char* what;
        std::optional<QByteArray> file;
        std::uint8_t at5x2;
        std::uint8_t at0x0;
        bool fileKept;
    };
    // The expected length is 48 bytes. A shorter or longer file is not used in part: the mask
    // becomes zero and the file is removed.
    const Case cases[] = {
        {"exact size", exact, 1, 255, true},
        {"one byte short", exact.left(47), 0, 0, false},
        {"a file of another camera size", QByteArray(160 * 120, '\x01'), 0, 0, false},
        {"empty file", QByteArray(), 0, 0, false},
        {"missing", std::nullopt, 0, 0, false},
    };
    connect(FrameBuilder(8, 6).frame());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what the case before left, which the missing case depends on.
        QFile::remove(path);
        if (c.file)
            writeFile(path, *c.file);
        worker->setpicmask(0, 1, 1); // an exclusion from before the reload
        // The mask is loaded again even though the size stays the same.
        worker->resize();
        EXPECT_EQ(worker->getpicmask(5, 2), c.at5x2);
        EXPECT_EQ(worker->getpicmask(0, 0), c.at0x0);
        EXPECT_EQ(worker->getpicmask(0, 1), 0) << "cleared or loaded, never kept";
        EXPECT_EQ(QFile::exists(path), c.fileKept);
    }
}

TEST_F(MaskTest, SaveAndLoadRoundTripByteForByte) {
    const int w = 320;
    const int h = 240;
    QByteArray expected(w * h, '\0');
    {
        engine::cCheck first(runtime, sound, dir.path());
        auto source = std::make_shared<platform::capture::ScriptedGrabber>();
        source->push(FrameBuilder(w, h).frame());
        first.setFrameSource(source);
        first.resize();
        for (int i = 0; i < w * h; i += 7) {
            const auto value = static_cast<std::uint8_t>(i % 256);
            first.setpicmask(static_cast<std::int16_t>(i % w), static_cast<std::int16_t>(i / w),
                             value);
            expected[i] = static_cast<char>(value);
        }
    } // released: writes its file
    EXPECT_EQ(fileBytes(dir.filePath("mask0")), expected) << "offset y * W + x, row 0 first";

    connect(FrameBuilder(w, h).frame());
    for (int i = 0; i < w * h; i += 7)
        ASSERT_EQ(
            worker->getpicmask(static_cast<std::int16_t>(i % w), static_cast<std::int16_t>(i / w)),
            static_cast<std::uint8_t>(expected[i]));
}

TEST_F(MaskTest, NeverSizedWorkerLeavesAFileAloneOrCreatesItEmpty) {
    const QString camera0 = dir.filePath("mask0");
    const QString camera1 = dir.filePath("mask1");
    writeFile(camera0, "old content");
    {
        engine::cCheck first(runtime, sound, dir.path());
        engine::cCheck second(runtime, sound, dir.path());
        second.setCamIndex(1);
    }
    EXPECT_EQ(fileBytes(camera0), "old content");
    EXPECT_TRUE(QFile::exists(camera1));
    EXPECT_TRUE(fileBytes(camera1).isEmpty());
}

TEST_F(MaskTest, ResizeToAnotherSizeDiscardsTheOldFile) {
    writeFile(dir.filePath("mask0"), QByteArray(320 * 240, '\x01'));
    // The picture needs 19200 bytes and the file has 76800, so it is thrown away during the
    // resize.
    connect(FrameBuilder(160, 120).frame());
    EXPECT_FALSE(QFile::exists(dir.filePath("mask0")));
    EXPECT_EQ(worker->getpicmask(10, 10), 0);
    // Releasing the worker writes the new, cleared mask in the new size.
    worker.reset();
    EXPECT_EQ(fileBytes(dir.filePath("mask0")).size(), 160 * 120);
}

TEST_F(MaskTest, MaskedCellsOutsideTheMaskRaise) {
    EXPECT_THROW(worker->getpicmask(0, 0), common::RuntimeError) << "never sized";
    connect(FrameBuilder(8, 6).frame());
    // Columns run from 0 to 7 and rows from 0 to 5. An index just outside must raise an error,
    // since column 8 of row 0 would otherwise reach the first point of row 1.
    EXPECT_THROW(worker->setpicmask(8, 0, 1), common::RuntimeError);
    EXPECT_THROW(worker->setpicmask(0, -1, 1), common::RuntimeError);
    EXPECT_THROW(worker->getpicmask(0, 6), common::RuntimeError);
}

} // namespace
