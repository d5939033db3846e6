/*
 * Builds capture graphs from the built-in test pattern and from scripted devices, and checks the
 * frames, formats and errors that come out. Frames flow from a device through the sample grabber
 * to the video renderer, and the still grabber attached on the way hands them out on request.
 * take() has three outcomes that the tests rely on: a frame, null while none has come yet, and an
 * exception once the device counts as dead. Format changes are made on a stopped graph and show at
 * its next run.
 */
#include "platform/capture/GstCaptureSystem.h"
#include "common/RuntimeError.h"
#include "platform/capture/VideoWidget.h"
#include "platform/capture/testing/ScriptedDevice.h"
#include "platform/runtime/QtRuntime.h"
#include "platform/runtime/testing/FakeRuntime.h"
#include "tests/support/PumpUntil.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace platform::capture {
namespace {

// Answers the property pages in place of a user: what was offered is recorded and the prepared
// choice is returned. An empty choice acts as a cancelled page.
class ScriptedPages : public CapturePageDialogs {
public:
    std::optional<int> chooseFormat(QWidget*, const QString&, const QStringList& formats,
                                    int current) override {
        offered = formats;
        offeredCurrent = current;
        return choice;
    }
    std::optional<std::vector<int>> adjustControls(QWidget*, const QString&,
                                                   const std::vector<DeviceControl>&) override {
        ++controlPages;
        // Acts as a cancelled controls page; only the number of calls matters to the tests.
        return std::nullopt;
    }
    std::optional<int> choice;
    QStringList offered;
    int offeredCurrent = -1;
    int controlPages = 0;
};

// Returns null when the filter has no pin of that direction.
CapturePin* firstPin(CaptureFilter* filter, PinDirection direction) {
    for (CapturePin* pin : filter->Pins())
        if (pin->Direction() == direction)
            return pin;
    return nullptr;
}

// A picture of the given width: a red top row, a blue bottom row, green between.
QImage redTopBlueBottom(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB888);
    picture.fill(Qt::green);
    for (int x = 0; x < width; ++x) {
        picture.setPixelColor(x, 0, Qt::red);
        picture.setPixelColor(x, height - 1, Qt::blue);
    }
    return picture;
}

// The runtime and the pages are declared before the system that is built on them, so they exist
// first and are destroyed last.
class CaptureGraphTest : public ::testing::Test {
protected:
    CaptureGraphTest() : system(runtime, pages) {}

    // The graph has one owner while the grabber is shared, so a test can keep the grabber after
    // the graph is gone.
    struct Connected {
        std::unique_ptr<FilterGraph> graph;
        std::shared_ptr<StillGrabber> grabber;
        CaptureFilter* device = nullptr;
    };

    // Device -> "SampleGrabber" -> "Video Renderer", running.
    Connected connect(const QString& device) {
        Connected c;
        c.graph = system.NewFilterGraph();
        c.device = c.graph->AddFilter(device);
        EXPECT_NE(c.device, nullptr) << device.toStdString();
        CaptureFilter* renderer = c.graph->AddFilter(QLatin1String(VideoRendererName));
        CaptureFilter* grabber = c.graph->AddFilter(QLatin1String(SampleGrabberName));
        c.grabber = c.graph->AttachStillGrabber(grabber);
        // The output pin goes first and the input pin second; the other way round throws. Both
        // links are in place before the graph runs.
        c.graph->Connect(firstPin(c.device, PinDirection::Output),
                         firstPin(grabber, PinDirection::Input));
        c.graph->Connect(firstPin(grabber, PinDirection::Output),
                         firstPin(renderer, PinDirection::Input));
        c.graph->Run();
        return c;
    }

    // The first frame the grabber has; null when none came in time.
    static std::shared_ptr<const GrabbedFrame> firstFrame(StillGrabber& grabber) {
        std::shared_ptr<const GrabbedFrame> frame;
        // The frame is stored inside the condition, because a second take() after the wait might
        // return another one. Events run between the tries, and an exception from take() passes
        // through to the test.
        testsupport::pumpUntil([&] { return (frame = grabber.take()) != nullptr; });
        return frame;
    }

    runtime::QtRuntime runtime;
    ScriptedPages pages;
    GstCaptureSystem system;
};

TEST_F(CaptureGraphTest, DeviceListEndsWithTheTestPatternThenScriptedDevices) {
    addScriptedDevice(system, QStringLiteral("Scripted"), redTopBlueBottom(8, 8));
    const QStringList names = system.ListDevices(QLatin1String(VideoInputDeviceCategory));
    ASSERT_GE(names.size(), 2);
    // Counted from the end, since real cameras of the machine may stand before these two.
    EXPECT_EQ(names[names.size() - 2], QLatin1String(TestPatternName));
    EXPECT_EQ(names.last(), QStringLiteral("Scripted"));
    EXPECT_TRUE(
        system.ListDevices(QStringLiteral("{00000000-0000-0000-0000-000000000000}")).isEmpty());

    // Every listed device and our own two filters can join a graph.
    auto graph = system.NewFilterGraph();
    const QStringList filters = graph->RegFilterCollection();
    for (const QString& name : names)
        EXPECT_TRUE(filters.contains(name)) << name.toStdString();
    EXPECT_TRUE(filters.contains(QLatin1String(SampleGrabberName)));
    EXPECT_TRUE(filters.contains(QLatin1String(VideoRendererName)));
    // An unknown name gives null instead of an exception.
    EXPECT_EQ(graph->AddFilter(QStringLiteral("Test pattern")), nullptr); // names match exactly
}

TEST_F(CaptureGraphTest, TestPatternDeliversMovingFramesAtThePreferredSize) {
    Connected c = connect(QLatin1String(TestPatternName));
    auto first = firstFrame(*c.grabber);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width(), 320);
    EXPECT_EQ(first->height(), 240);
    EXPECT_EQ(first->bytesPerLine(), GrabbedFrame::strideFor(320));

    // Copies the whole block of rows, so frames are compared by content and not by address.
    const auto pixels = [](const GrabbedFrame& frame) {
        return QByteArray(reinterpret_cast<const char*>(frame.bits()),
                          frame.bytesPerLine() * frame.height());
    };
    // The first frame is still held, so its pixels stay available for comparison while later ones
    // arrive. Equal neighbours are allowed: the wait goes on until a frame differs.
    EXPECT_TRUE(testsupport::pumpUntil([&] {
        auto later = c.grabber->take();
        return later->width() == 320 && pixels(*later) != pixels(*first);
    })) << "the ball does not move";
}

TEST_F(CaptureGraphTest, FramesAreBottomUpBgrWithPaddedRows) {
    // At three bytes a pixel the rows take 96, 99 and 105 bytes, which is 0, 1 and 3 short of a
    // multiple of four.
    for (int width : {32, 33, 35}) {
        SCOPED_TRACE(width);
        // The devices stay in the one system through all rounds, so each width needs a name of its
        // own.
        const QString name = QStringLiteral("Scripted %1").arg(width);
        addScriptedDevice(system, name, redTopBlueBottom(width, 20));
        Connected c = connect(name);
        auto frame = firstFrame(*c.grabber);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->width(), width);
        ASSERT_EQ(frame->height(), 20);
        const int stride = frame->bytesPerLine();
        EXPECT_EQ(stride, GrabbedFrame::strideFor(width));
        const std::uint8_t* bottomRow = frame->bits();
        // Rows run upwards in memory: of 20 rows, the top one starts 19 strides in.
        const std::uint8_t* topRow = frame->bits() + 19 * stride;
        for (int x : {0, width - 1}) {
            EXPECT_EQ(bottomRow[3 * x], 255); // blue first: BGR
            EXPECT_EQ(bottomRow[3 * x + 2], 0);
            EXPECT_EQ(topRow[3 * x], 0);
            EXPECT_EQ(topRow[3 * x + 2], 255);
        }
        // Padding has to be zero, not leftover memory.
        for (int pad = width * 3; pad < stride; ++pad)
            EXPECT_EQ(topRow[pad], 0);
    }
}

TEST_F(CaptureGraphTest, MotionJpegOnlyDeviceGetsADecoder) {
    // Two plain halves instead of single coloured rows, because JPEG would smear a one-row line
    // into its neighbours.
    QImage halves(33, 24, QImage::Format_RGB888);
    halves.fill(Qt::blue);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 33; ++x)
            halves.setPixelColor(x, y, Qt::red);
    addScriptedDevice(system, QStringLiteral("Jpeg"), halves, ScriptedCoding::MotionJpeg);
    Connected c = connect(QStringLiteral("Jpeg"));
    auto frame = firstFrame(*c.grabber);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->width(), 33);
    ASSERT_EQ(frame->height(), 24);
    // Pixel 16 of 33 is in the middle. Row 2 from the bottom is well inside the blue half and row
    // 21 well inside the red one, as they meet at row 12.
    const std::uint8_t* bottom = frame->bits() + 2 * frame->bytesPerLine() + 3 * 16;
    const std::uint8_t* top = frame->bits() + 21 * frame->bytesPerLine() + 3 * 16;
    EXPECT_GT(bottom[0], 200);
    EXPECT_LT(bottom[2], 60);
    EXPECT_GT(top[2], 200);
    EXPECT_LT(top[0], 60);
}

TEST_F(CaptureGraphTest, TakingAFrameLetsNoOtherHandlerRun) {
    // A null picture makes a device that delivers no frames, so take() has nothing to return.
    addScriptedDevice(system, QStringLiteral("Silent"), QImage());
    auto c = std::make_unique<Connected>(connect(QStringLiteral("Silent")));
    // A plain pointer on purpose: a shared copy would keep the grabber alive and the handler could
    // not free it.
    StillGrabber* grabber = c->grabber.get();
    bool freed = false;
    // A handler that frees the graph and its grabber, as a disconnect does.
    runtime.post([&] {
        c.reset();
        freed = true;
    });
    // If take() ran events while looking for a frame, the posted handler would free the grabber in
    // the middle of this call.
    EXPECT_EQ(grabber->take(), nullptr);
    EXPECT_FALSE(freed);
    // The handler was only waiting: it runs as soon as the test itself lets events through.
    EXPECT_TRUE(testsupport::pumpUntil([&] { return freed; }));
}

TEST(CaptureGraphWaitTest, SilentSourceHasNoFrameYetUntilTheFirstFrameWaitIsOver) {
    // With a fake clock the limit can be checked to the millisecond without waiting for it.
    runtime::FakeRuntime clock;
    ScriptedPages pages;
    GstCaptureSystem system(clock, pages);
    addScriptedDevice(system, QStringLiteral("Silent"), QImage());
    auto graph = system.NewFilterGraph();
    CaptureFilter* device = graph->AddFilter(QStringLiteral("Silent"));
    CaptureFilter* grabber = graph->AddFilter(QLatin1String(SampleGrabberName));
    graph->Connect(firstPin(device, PinDirection::Output), firstPin(grabber, PinDirection::Input));
    auto frames = graph->AttachStillGrabber(grabber);
    graph->Run();
    EXPECT_EQ(frames->take(), nullptr);
    // 2999 ms after the start the device may still be warming up, so the answer is null. One more
    // millisecond makes 3000, and the wait is over.
    clock.advance(2999);
    EXPECT_EQ(frames->take(), nullptr);
    clock.advance(1);
    // Caught by hand because the text of the error is checked, not just its type.
    try {
        frames->take();
        FAIL() << "a silent source still has no frame yet";
    } catch (const common::RuntimeError& error) {
        EXPECT_EQ(error.text(), QStringLiteral("Video Capture device is not available"));
    }
    // Running anew starts the wait anew.
    graph->Stop();
    graph->Run();
    EXPECT_EQ(frames->take(), nullptr);
}

TEST_F(CaptureGraphTest, StoppingForgetsTheFrameAndRunningAgainDeliversAnew) {
    Connected c = connect(QLatin1String(TestPatternName));
    ASSERT_NE(firstFrame(*c.grabber), nullptr);
    c.graph->Stop();
    // A stopped graph makes take() throw. Null would mean that a frame may still come, and an old
    // frame would pass for a live one.
    EXPECT_THROW(c.grabber->take(), common::RuntimeError);
    c.graph->Run();
    auto again = firstFrame(*c.grabber);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->width(), 320);

    // A grabber outlives its graph as a dead device.
    auto grabber = c.grabber;
    // Frees the graph while the copied pointer keeps the grabber, which must then throw and not
    // reach into the freed graph.
    c = {};
    EXPECT_THROW(grabber->take(), common::RuntimeError);
}

TEST_F(CaptureGraphTest, ReconnectingTheSameAndAnotherDeviceWorks) {
    addScriptedDevice(system, QStringLiteral("Scripted"), redTopBlueBottom(48, 36));
    // The same device twice in a row, then another, then back. Each round frees its graph at the
    // end, so a device that was not let go would fail the next connect.
    for (const QString& device :
         {QString::fromLatin1(TestPatternName), QString::fromLatin1(TestPatternName),
          QStringLiteral("Scripted"), QString::fromLatin1(TestPatternName)}) {
        SCOPED_TRACE(device.toStdString());
        Connected c = connect(device);
        auto frame = firstFrame(*c.grabber);
        ASSERT_NE(frame, nullptr);
        EXPECT_GT(frame->width(), 0);
    }
}

TEST_F(CaptureGraphTest, PinPageChangesTheFormatAtTheNextRunAndSavesItAsText) {
    Connected c = connect(QLatin1String(TestPatternName));
    CapturePin* pin = firstPin(c.device, PinDirection::Output);
    ASSERT_TRUE(c.graph->PinHasPropertyPages(pin));
    c.graph->Stop();
    // An index into the offered formats. Entry 0, at 320 x 240, is current, and entry 1 is 640 x
    // 480, as the next run shows.
    pages.choice = 1;
    c.graph->ShowPinPropertyPage(pin, nullptr);
    EXPECT_EQ(pages.offered.size(), 5);
    EXPECT_EQ(pages.offeredCurrent, 0);
    c.graph->Run();
    auto frame = firstFrame(*c.grabber);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width(), 640);
    EXPECT_EQ(frame->height(), 480);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("PreviewConfig0.pin"));
    c.graph->SavePinConfiguration(pin, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The format is saved in GStreamer's caps notation, which names the type before the value.
    EXPECT_TRUE(text.contains("width=(int)640")) << text.toStdString();
    EXPECT_TRUE(text.contains("height=(int)480")) << text.toStdString();

    // A cancelled page keeps the format.
    c.graph->Stop();
    // With no choice set the page reports a cancel, and the next run must still deliver 640
    // pixels.
    pages.choice.reset();
    c.graph->ShowPinPropertyPage(pin, nullptr);
    c.graph->Run();
    frame = firstFrame(*c.grabber);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width(), 640);
}

TEST_F(CaptureGraphTest, SwitchingBetweenRawAndMotionJpegKeepsTheCameraDelivering) {
    QImage halves(320, 240, QImage::Format_RGB888);
    halves.fill(Qt::blue);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 320; ++x)
            halves.setPixelColor(x, y, Qt::red);
    addScriptedDevice(system, QStringLiteral("Both"), halves, ScriptedCoding::RawOrMotionJpeg);
    Connected c = connect(QStringLiteral("Both"));
    CapturePin* pin = firstPin(c.device, PinDirection::Output);
    // Waits for a raw frame first, so that the switch below starts from a camera that is really
    // delivering.
    ASSERT_NE(firstFrame(*c.grabber), nullptr);
    // Raw first, then MJPEG, back to raw and to MJPEG again.
    for (int choice : {1, 0, 1}) {
        SCOPED_TRACE(choice);
        c.graph->Stop();
        pages.choice = choice;
        c.graph->ShowPinPropertyPage(pin, nullptr);
        ASSERT_EQ(pages.offered, QStringList({"RGB 320 x 240", "MJPG 320 x 240"}));
        c.graph->Run();
        auto frame = firstFrame(*c.grabber);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->width(), 320);
        // Rows count from the bottom: row 200 of 240 is 39 rows below the top and red, while row
        // 40 is in the blue half. Both colours are checked, so a wrong channel order or a flipped
        // picture fails in either format.
        const std::uint8_t* top = frame->bits() + 200 * frame->bytesPerLine() + 3 * 160;
        const std::uint8_t* bottom = frame->bits() + 40 * frame->bytesPerLine() + 3 * 160;
        EXPECT_GT(top[2], 200);
        EXPECT_LT(top[0], 60);
        EXPECT_GT(bottom[0], 200);
        EXPECT_LT(bottom[2], 60);
    }
}

TEST_F(CaptureGraphTest, OnlyACapturePinOffersPages) {
    auto graph = system.NewFilterGraph();
    CaptureFilter* device = graph->AddFilter(QLatin1String(TestPatternName));
    EXPECT_TRUE(graph->PinHasPropertyPages(firstPin(device, PinDirection::Output)));
    for (const char* own : {SampleGrabberName, VideoRendererName}) {
        CaptureFilter* filter = graph->AddFilter(QLatin1String(own));
        for (CapturePin* pin : filter->Pins())
            EXPECT_FALSE(graph->PinHasPropertyPages(pin)) << own;
        // Asking for a page on the graph's own filters is allowed and does nothing, so the count
        // stays 0 until the device is asked.
        graph->ShowFilterPropertyPage(filter, nullptr);
    }
    EXPECT_EQ(pages.controlPages, 0);
    graph->ShowFilterPropertyPage(device, nullptr);
    EXPECT_EQ(pages.controlPages, 1);
}

TEST_F(CaptureGraphTest, ConnectRejectsPinsOfTheWrongDirectionOrGraph) {
    auto graph = system.NewFilterGraph();
    CaptureFilter* device = graph->AddFilter(QLatin1String(TestPatternName));
    CaptureFilter* grabber = graph->AddFilter(QLatin1String(SampleGrabberName));
    // The pins are of the right graph but in the wrong order, input before output.
    EXPECT_THROW(graph->Connect(firstPin(grabber, PinDirection::Input),
                                firstPin(device, PinDirection::Output)),
                 common::RuntimeError);
    auto other = system.NewFilterGraph();
    CaptureFilter* foreign = other->AddFilter(QLatin1String(SampleGrabberName));
    // The directions are right here, but the second pin belongs to another graph.
    EXPECT_THROW(graph->Connect(firstPin(device, PinDirection::Output),
                                firstPin(foreign, PinDirection::Input)),
                 common::RuntimeError);
    // A still grabber can be attached to the sample grabber, not to a device filter.
    EXPECT_THROW(graph->AttachStillGrabber(device), common::RuntimeError);
}

TEST_F(CaptureGraphTest, VideoWindowPaintsTheLivePictureInsideItsOwner) {
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    Connected c = connect(QLatin1String(TestPatternName));
    VideoWindow& window = c.graph->videoWindow();
    window.setCaption(QStringLiteral("Cam 0"));
    window.setOwner(&owner);
    // The four values are set one by one and in mixed order, so each setter must leave the others
    // alone. The position is relative to the owner and lies far outside its 400 x 300 area.
    window.setLeft(9990);
    window.setWidth(320);
    window.setHeight(240);
    window.setTop(9999);
    window.setWindowStyle(WindowStyleChild);
    // A cast to a reference throws if the window is not a widget, so no null check follows.
    auto& widget = dynamic_cast<QWidget&>(window);
    EXPECT_EQ(widget.parentWidget(), &owner);
    EXPECT_EQ(widget.geometry(), QRect(9990, 9999, 320, 240));
    EXPECT_EQ(widget.windowTitle(), QStringLiteral("Cam 0"));
    // Asks about the widget relative to its owner, so the result doesn't depend on whether the
    // owner itself is on the screen.
    EXPECT_TRUE(widget.isVisibleTo(&owner));

    auto& video = dynamic_cast<VideoWidget&>(window);
    // The picture arrives while events run, so its size is waited for before the format is
    // checked.
    EXPECT_TRUE(
        testsupport::pumpUntil([&] { return video.shownFrame().size() == QSize(320, 240); }));
    EXPECT_EQ(video.shownFrame().format(), QImage::Format_RGB32)
        << "the screen's own pixels, painted without a conversion";
}

} // namespace
} // namespace platform::capture
