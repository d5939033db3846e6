#include "mainwindow/frmArea.h"

#include "engine/cCheck.h"
#include "platform/audio/testing/RecordingSoundPlayer.h"
#include "platform/capture/testing/ScriptedGrabber.h"
#include "platform/runtime/testing/FakeRuntime.h"
#include "platform/ui/testing/ScriptedDialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mainwindow;

namespace {

constexpr int W = 8;
constexpr int H = 6;
constexpr QRgb Green = 0xFF00FF00u;

// Delivers the event directly and returns once the widget has handled it. A move names no button
// as its cause but reports the left one as held, and a release reports none held, following Qt's
// convention for the two values.
void mouse(QWidget* widget, QEvent::Type type, QPointF at) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, at, widget->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// A drag over the picture: press at the first point, moves through the rest, release at the last.
void drag(QWidget* picture, const std::vector<QPointF>& points) {
    mouse(picture, QEvent::MouseButtonPress, points.front());
    // With a single point the loop does nothing, so press and release fall on the same pixel and
    // make a click.
    for (std::size_t i = 1; i < points.size(); ++i)
        mouse(picture, QEvent::MouseMove, points[i]);
    mouse(picture, QEvent::MouseButtonRelease, points.back());
}

class MaskEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto grabber = std::make_shared<platform::capture::ScriptedGrabber>();
        grabber->push(platform::capture::ScriptedGrabber::solid(W, H, 40, 40, 40));
        worker.setFrameSource(grabber);
        ASSERT_TRUE(worker.resize());
        worker.setPicQuality(91);
        ASSERT_TRUE(worker.capture_and_save(snapshot));
    }

    // Every picture pixel is green exactly where the worker's mask excludes it.
    void expectPictureShowsTheMask(const frmArea& area) {
        const QImage& image = area.Picture1->image();
        // Stops this helper on a wrong size, before pixel() is asked for coordinates outside the
        // image.
        ASSERT_EQ(image.size(), QSize(W, H));
        // Checks both directions: an excluded pixel must be green, and a watched one must not be.
        // With a height of 6, picture row 0 is compared with mask row 5.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                EXPECT_EQ(image.pixel(x, y) == Green, worker.mask().excludes(x, H - 1 - y))
                    << x << "," << y;
    }

    // The excluded pixels in picture rows (top-down) as text, one line per row.
    QString excludedRows() {
        QString text;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x)
                text += worker.mask().excludes(x, H - 1 - y) ? u'#' : u'.';
            text += u'\n';
        }
        return text;
    }

    // Order matters in these members: the snapshot path and the worker use the directory, and the
    // worker is built from the runtime and the sound player, so those come first and are destroyed
    // last.
    QTemporaryDir dir;
    QString snapshot = dir.filePath(QStringLiteral("s.bmp"));
    platform::runtime::FakeRuntime rt;
    platform::audio::RecordingSoundPlayer sound;
    engine::cCheck worker{rt, sound, dir.path()};
    platform::ui::ScriptedDialogs dialogs;
};

QString rows(std::initializer_list<const char*> lines) {
    QString text;
    for (const char* line : lines)
        text += QLatin1String(line) + u'\n';
    return text;
}

TEST_F(MaskEditorTest, FinishedRectanglesExcludeTheirPixelsAtOnce) {
    const QString twoByThree =
        rows({"........", ".###....", ".###....", "........", "........", "........"});
    // Both corners belong to the rectangle, so (1,1) to (3,2) covers three columns and two rows,
    // whichever corner the drag starts from. Parts outside are clipped: (-4,-3) to (1,0) leaves
    // two pixels in the top row, and (6,4) to (30,20) leaves the four in the lower right corner.
    const struct Case {
        const char* name;
        std::vector<QPointF> points;
        QString excluded;
    } cases[] = {
        {"top left to bottom right", {{1, 1}, {2, 1.6}, {3, 2}}, twoByThree},
        {"bottom right to top left", {{3, 2}, {2, 2}, {1, 1}}, twoByThree},
        {"a click",
         {{5, 4}},
         rows({"........", "........", "........", "........", ".....#..", "........"})},
        {"partly outside above and left",
         {{-4, -3}, {1, 0}},
         rows({"##......", "........", "........", "........", "........", "........"})},
        {"partly outside below and right",
         {{6, 4}, {30, 20}},
         rows({"........", "........", "........", "........", "......##", "......##"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One worker serves the whole table, so the rectangle of the previous case has to be wiped
        // or it would show up in the next result.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                worker.setpicmask(x, y, 0);
        ASSERT_TRUE(worker.capture_and_save(snapshot));
        frmArea area(worker, snapshot, dialogs);
        ASSERT_TRUE(area.Form_Load());
        drag(area.Picture1, c.points);
        EXPECT_EQ(excludedRows(), c.excluded);
        expectPictureShowsTheMask(area);
        // Each change is in the mask file at once.
        QFile file(worker.maskPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The file holds the mask bytes alone, with no header, so it can be compared directly with
        // the mask in memory.
        EXPECT_EQ(file.readAll(), worker.mask().bytes());
    }
}

TEST_F(MaskEditorTest, LabelsFollowThePointerAndKeepTheLastPosition) {
    frmArea area(worker, snapshot, dialogs);
    ASSERT_TRUE(area.Form_Load());
    EXPECT_EQ(area.Label1->text(), QStringLiteral("X :"));
    mouse(area.Picture1, QEvent::MouseButtonPress, {2, 1});
    mouse(area.Picture1, QEvent::MouseMove, {5, 4});
    EXPECT_EQ(area.Label1->text(), QStringLiteral("x: 5"));
    EXPECT_EQ(area.Label2->text(), QStringLiteral("y: 4"));
    mouse(area.Picture1, QEvent::MouseButtonRelease, {5, 4});
    // This move still reports the left button as held, as the helper does for every move. The
    // labels must stay at 5 and 4 because the drag was released, not because of the button state.
    mouse(area.Picture1, QEvent::MouseMove, {7, 0});
    EXPECT_EQ(area.Label1->text(), QStringLiteral("x: 5"));
    EXPECT_EQ(area.Label2->text(), QStringLiteral("y: 4"));
}

TEST_F(MaskEditorTest, StoredMaskIsPaintedWithRowsFlipped) {
    // Value 1 excludes a pixel and 255 watches it. Mask row 0 appears in picture row 5, and mask
    // row 5 in picture row 0; the watched pixel must stay free of green, which the helper
    // confirms.
    worker.setpicmask(3, 0, 1); // mask row 0: the picture's bottom row
    worker.setpicmask(0, H - 1, 1);
    worker.setpicmask(5, 2, 255); // watched
    frmArea area(worker, snapshot, dialogs);
    ASSERT_TRUE(area.Form_Load());
    EXPECT_EQ(area.Picture1->image().pixel(3, H - 1), Green);
    EXPECT_EQ(area.Picture1->image().pixel(0, 0), Green);
    expectPictureShowsTheMask(area);
}

TEST_F(MaskEditorTest, ClearWatchesEveryPixelAndRemovesTheGreen) {
    worker.setpicmask(1, 1, 1);
    frmArea area(worker, snapshot, dialogs);
    ASSERT_TRUE(area.Form_Load());
    // Adds exclusions made in the editor to the one stored beforehand, so clearing has to remove
    // both kinds.
    drag(area.Picture1, {{0, 0}, {4, 4}});
    area.Command1->click();
    // Clearing writes 255 to each of the 48 pixels, not 0, and the file must follow without
    // waiting for the editor to close.
    EXPECT_EQ(worker.mask().bytes(), QByteArray(W * H, char(255)));
    expectPictureShowsTheMask(area);
    QFile file(worker.maskPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), worker.mask().bytes());
}

TEST_F(MaskEditorTest, EveryWayOutDeletesTheSnapshot) {
    const struct {
        const char* name;
        std::function<void(frmArea&)> close;
    } cases[] = {
        {"OK", [](frmArea& area) { area.Command2->click(); }},
        {"close box", [](frmArea& area) { area.close(); }},
        {"Escape", [](frmArea& area) { area.reject(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous way out has deleted the snapshot, so each round needs its own before the
        // form can load.
        ASSERT_TRUE(worker.capture_and_save(snapshot));
        frmArea area(worker, snapshot, dialogs);
        ASSERT_TRUE(area.Form_Load());
        // Shown first, because a form that was never visible would pass the visibility check
        // without having closed.
        area.show();
        c.close(area);
        EXPECT_FALSE(area.isVisible());
        EXPECT_FALSE(QFile::exists(snapshot));
    }
}

TEST_F(MaskEditorTest, NoSnapshotTellsTheUserAndLeavesTheMaskAlone) {
    worker.setpicmask(2, 2, 1);
    // Removed so that a mask file found later could only come from the failed load.
    QFile::remove(worker.maskPath());
    const QByteArray before = worker.mask().bytes();
    for (const char* content : {"", "not a picture"}) {
        SCOPED_TRACE(content);
        QFile::remove(snapshot);
        // A round without content leaves no file at all; one with content writes a file that is no
        // image. The inner scope closes that file, so its bytes are on disk before the form reads
        // it.
        if (*content) {
            QFile file(snapshot);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        frmArea area(worker, snapshot, dialogs);
        EXPECT_FALSE(area.Form_Load());
        EXPECT_EQ(worker.mask().bytes(), before);
        EXPECT_FALSE(QFile::exists(worker.maskPath()));
        EXPECT_FALSE(QFile::exists(snapshot));
    }
    // The dialogs object collects messages over both rounds, so two means one for each failed
    // load.
    EXPECT_EQ(dialogs.messageBoxes().size(), 2);
}

TEST_F(MaskEditorTest, WorkerWithoutAMaskTellsTheUser) {
    // This worker is never given a size, unlike the one in the fixture. The snapshot from SetUp()
    // is valid, so the load fails for want of a mask, and the picture must still be deleted.
    engine::cCheck unsized(rt, sound, dir.path());
    frmArea area(unsized, snapshot, dialogs);
    EXPECT_FALSE(area.Form_Load());
    ASSERT_EQ(dialogs.messageBoxes().size(), 1);
    EXPECT_EQ(dialogs.messageBoxes()[0].title, QStringLiteral("Masked Area"));
    EXPECT_FALSE(QFile::exists(snapshot));
}

} // namespace
