/*
 * Connects the capture graph to the real capture layer, with a fake host, an in-memory settings
 * store and a temporary folder around it. A test asks for a device, pumps the event loop until the
 * host is no longer busy, and then reads the outcome from the fake camera, the host's button and
 * messages, and the stored device name. The built-in test pattern gives moving pictures, while two
 * scripted devices give a fixed picture and none at all. The dialogs are answered by a class that
 * returns a preset choice, so no window waits for a user.
 */
#include "CaptureFakes.h"
#include "platform/capture/GstCaptureSystem.h"
#include "platform/capture/testing/ScriptedDevice.h"
#include "platform/runtime/QtRuntime.h"
#include "platform/settings/testing/MemorySettingsStore.h"
#include "tests/support/PumpUntil.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace engine {
namespace {

using namespace capturefakes;

class ChosenFormat : public platform::capture::CapturePageDialogs {
public:
    std::optional<int> chooseFormat(QWidget*, const QString&, const QStringList&, int) override {
        // Returns the preset index whatever list is offered; while choice is unset, the answer is
        // empty.
        return choice;
    }
    std::optional<std::vector<int>>
    adjustControls(QWidget*, const QString&,
                   const std::vector<platform::capture::DeviceControl>&) override {
        return std::nullopt;
    }
    std::optional<int> choice;
};

// A picture with a red top half and a blue bottom half.
QImage halves(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB888);
    picture.fill(Qt::blue);
    // Integer division decides the border: for 36 rows, rows 0 to 17 turn red and 18 to 35 stay
    // blue.
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixelColor(x, y, Qt::red);
    return picture;
}

// The cameras of the real capture layer: the built-in test pattern and scripted sources.
class CaptureLive : public ::testing::Test {
protected:
    CaptureLive()
        : system(runtime, pages), graph(host, system, settings, runtime, size, folder.path()) {
        addScriptedDevice(system, QStringLiteral("Halves"), halves(48, 36));
        // The null picture gives a device that can be listed and chosen but never gets a camera
        // running.
        addScriptedDevice(system, QStringLiteral("Silent"), QImage());
        host.owner.resize(640, 480);
    }

    FakeCamera& camera0() { return host.cameras[0]; }
    QString stored() { return settings.GetSetting("Pendrix", "setting", "cap_driver_index0"); }
    // Connects and lets the loop run until the connection has completed or failed.
    void connect(const QString& device) {
        graph.MyConnect(device, 0);
        // The last busy entry turns false on success and on failure alike, so each caller must
        // still check the outcome. MyConnect has to record an entry before it returns, because
        // back() needs a filled history.
        EXPECT_TRUE(testsupport::pumpUntil([&] { return !host.busyHistory.back(); }));
    }
    void expectConnected(const QString& device, QSize size) {
        EXPECT_TRUE(camera0().isEnable);
        EXPECT_TRUE(host.buttons[0]);
        EXPECT_EQ(camera0().sizedTo, size);
        EXPECT_EQ(stored(), device);
        EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join(", ").toStdString();
    }

    // Members are built in this order and destroyed in reverse. The graph takes the others in its
    // constructor, so it must stay last.
    QTemporaryDir folder;
    platform::runtime::QtRuntime runtime;
    ChosenFormat pages;
    platform::capture::GstCaptureSystem system;
    FakeHost host;
    platform::settings::MemorySettingsStore settings;
    CaptureSize size;
    CaptureGraph graph;
};

TEST_F(CaptureLive, DeviceListsOfferTheTestPattern) {
    graph.ListCaptureDevices();
    const QStringList& choices = host.cameraChoices[0];
    ASSERT_GE(choices.size(), 4);
    // Only the last four entries are compared, since cameras of the machine itself may be listed
    // before them.
    EXPECT_EQ(choices.mid(choices.size() - 4),
              QStringList({"Test Pattern", "Halves", "Silent", "---DisConnect---"}));
    EXPECT_EQ(host.wizardChoices, choices.mid(0, choices.size() - 1));
}

TEST_F(CaptureLive, TestPatternConnectsAndItsBallMoves) {
    connect("Test Pattern");
    expectConnected("Test Pattern", QSize(320, 240));

    QWidget* picture = nullptr;
    for (QWidget* child : host.owner.findChildren<QWidget*>())
        if (child->windowTitle() == QStringLiteral("Cam 0"))
            picture = child;
    ASSERT_NE(picture, nullptr);
    // The picture window lies far outside the 640 by 480 owner, so it exists without being seen.
    EXPECT_EQ(picture->geometry(), QRect(9990, 9999, 320, 240));

    // Pixels that change between frames a few ticks apart.
    auto before = camera0().grabber->take();
    ASSERT_NE(before, nullptr);
    EXPECT_TRUE(testsupport::pumpUntil([&] {
        auto after = camera0().grabber->take();
        int changed = 0;
        // Bytes are counted, not pixels, and each new picture is compared with the same first one.
        // A picture that stands still never passes 100 and the wait fails.
        for (int i = 0; i < before->bytesPerLine() * before->height(); ++i)
            changed += before->bits()[i] != after->bits()[i];
        return changed > 100;
    }));
}

TEST_F(CaptureLive, SwitchingDevicesAndReconnectingWork) {
    connect("Test Pattern");
    expectConnected("Test Pattern", QSize(320, 240));
    connect("Test Pattern");
    expectConnected("Test Pattern", QSize(320, 240));
    connect("Halves");
    expectConnected("Halves", QSize(48, 36));
    // Bottom-up: row 0 in memory is the blue bottom of the picture.
    auto frame = camera0().grabber->take();
    // Bytes run blue, green, red, so byte 0 is the blue and byte 2 the red of the bottom left
    // pixel.
    EXPECT_EQ(frame->bits()[0], 255);
    EXPECT_EQ(frame->bits()[2], 0);

    graph.CamDisconnect(0);
    EXPECT_FALSE(camera0().isEnable);
    EXPECT_EQ(camera0().grabber, nullptr);
    connect("Test Pattern");
    expectConnected("Test Pattern", QSize(320, 240));
}

TEST_F(CaptureLive, ASourceThatNeverDeliversLeavesTheCameraOff) {
    connect("Test Pattern");
    // The camera is running at this point, so finding it off below shows that the failed switch
    // turned it off.
    connect("Silent");
    EXPECT_EQ(host.messages, QStringList({"Video Capture device is not available"}));
    EXPECT_FALSE(camera0().isEnable);
    EXPECT_FALSE(host.buttons[0]);
    EXPECT_EQ(stored(), QStringLiteral("Silent")); // saved before the frames were asked for
}

TEST_F(CaptureLive, PinPageResizesTheWorkerToTheChosenFormat) {
    connect("Test Pattern");
    // The choice must be set before PreviewPinConfig, which asks the dialog for it.
    pages.choice = 1; // 640 x 480
    graph.PreviewPinConfig(0);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return host.videoTimer; }));
    EXPECT_EQ(camera0().sizedTo, QSize(640, 480));
    EXPECT_TRUE(host.videoTimer);
    QFile pin(folder.filePath("PreviewConfig0.pin"));
    ASSERT_TRUE(pin.open(QIODevice::ReadOnly));
    // The chosen format is also written to a file with the camera's index in its name, as text
    // that holds the width.
    EXPECT_TRUE(pin.readAll().contains("width=(int)640"));
}

} // namespace
} // namespace engine
