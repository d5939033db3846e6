#include "CaptureFakes.h"
#include "engine/cCheck.h"
#include "platform/capture/GstCaptureSystem.h"
#include "platform/runtime/QtRuntime.h"
#include "platform/settings/testing/MemorySettingsStore.h"
#include "tests/engine/WorkerFixture.h"
#include "tests/support/PumpUntil.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace engine {
namespace {

using namespace capturefakes;

class NoPages : public platform::capture::CapturePageDialogs {
public:
    std::optional<int> chooseFormat(QWidget*, const QString&, const QStringList&, int) override {
        // An empty answer means that no format was picked.
        return std::nullopt;
    }
    std::optional<std::vector<int>>
    adjustControls(QWidget*, const QString&,
                   const std::vector<platform::capture::DeviceControl>&) override {
        return std::nullopt;
    }
};

// A real camera worker as the capture graph sees it.
class WorkerCamera : public CaptureCameraLink {
public:
    explicit WorkerCamera(cCheck& worker) : worker_(worker) {}
    void setStillGrabber(std::shared_ptr<platform::capture::StillGrabber> grabber) override {
        worker_.setFrameSource(std::move(grabber));
    }
    bool resize() override { return worker_.resize(); }
    void setEnable(bool enabled) override { worker_.setEnable(enabled); }
    std::int16_t Nextcobj() const override { return worker_.Nextcobj(); }
    void setNextcobj(std::int16_t camera) override { worker_.setNextcobj(camera); }
    std::int32_t getSizeX() const override { return worker_.getSizeX(); }

private:
    // Only a reference is kept, so the worker must outlive this adapter.
    cCheck& worker_;
};

// A host whose camera 0 is the real worker.
class WorkerHost : public FakeHost {
public:
    explicit WorkerHost(CaptureCameraLink& camera) : camera_(camera) {}
    CaptureCameraLink* cameraWorker(std::int16_t camera) override {
        return camera == 0 ? &camera_ : nullptr;
    }

private:
    CaptureCameraLink& camera_;
};

// Camera 0 on the built-in test pattern, through the capture graph to its worker.
class CaptureLiveWorker : public ::testing::Test, public WorkerSurroundings {
protected:
    CaptureLiveWorker()
        : system(runtime, pages), worker(runtime, sound, folder.path()), camera(worker),
          host(camera), graph(host, system, settings, runtime, size, folder.path()) {
        host.owner.resize(640, 480);
        wire(worker);
        viewers.viewers.push_back(std::make_unique<workerfakes::FakeViewer>(journal, "viewer"));
    }

    // What the main loop does when detection starts.
    void startDetection() {
        worker.MyFrameinit();
        engine::DetectionSettings values;
        values.lbVideoDetect = true;
        values.SliderValue = 2;
        values.MaxColorDiff = 2 * 13;
        values.iDuration = 0;
        worker.startDetection(values);
        worker.setScheduleRow(&schedule);
        worker.updateSchedule();
    }

    QTemporaryDir folder;
    platform::runtime::QtRuntime runtime;
    NoPages pages;
    platform::capture::GstCaptureSystem system;
    cCheck worker;
    // The adapter refers to the worker, the host to the adapter and the graph to the host, so
    // these declarations must keep their order.
    WorkerCamera camera;
    WorkerHost host;
    platform::settings::MemorySettingsStore settings;
    CaptureSize size;
    CaptureGraph graph;
};

TEST_F(CaptureLiveWorker, MovingBallRaisesTheMotionLevel) {
    graph.MyConnect("Test Pattern", 0);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !host.busyHistory.back(); }));
    ASSERT_TRUE(host.messages.isEmpty()) << host.messages.join(", ").toStdString();
    ASSERT_TRUE(worker.isEnable());
    EXPECT_EQ(worker.getSizeX(), 320);
    EXPECT_EQ(worker.surface().dib_height(), 240);

    startDetection();
    // The frame the reference was taken from shows no motion.
    worker.checknow();
    EXPECT_EQ(worker.larger_count(), 0);
    EXPECT_TRUE(journal.isEmpty()) << journal.join(", ").toStdString();

    // The main loop's ticks: a new frame, then one alarm step.
    int highest = 0;
    EXPECT_TRUE(testsupport::pumpUntil([&] {
        worker.MyFrameCallback2();
        worker.checknow();
        highest = std::max<int>(highest, worker.larger_count());
        return highest >= 2;
    }));
    EXPECT_EQ(*std::max_element(form.progress.begin(), form.progress.end()), highest);
    // The level reached the sensitivity, so the alarm fired at once and reached the viewer.
    EXPECT_TRUE(journal.contains("viewer.AlertRemote(0)")) << journal.join(", ").toStdString();
}

} // namespace
} // namespace engine
