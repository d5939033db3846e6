// Per-frame cost of the camera worker at the capture sizes a camera offers: the grabber's copy
// of a pipeline buffer, the surface copy and overlay (MyFrameCallback2) plus one motion scan,
// beside one memcpy of the frame, the floor; the scan alone; and the viewers' JPEG frame against
// a bare TurboJPEG call on the same surface, the floor.
#include "engine/MotionGrid.h"
#include "engine/cCheck.h"
#include "platform/audio/testing/RecordingSoundPlayer.h"
#include "platform/capture/GstSupport.h"
#include "platform/capture/testing/ScriptedGrabber.h"
#include "platform/runtime/testing/FakeRuntime.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>
#include <turbojpeg.h>
#include <vector>

namespace {

class NoStatus : public engine::StatusLineLink {
public:
    void showStatus(const QString&) override {}
};

// Settings that keep the worker scanning: the level never reaches the sensitivity.
class ScanningForm : public engine::CameraSettingsLink {
public:
    ScanningForm() {
        settings_.alarmDelaySeconds = "30";
        settings_.pagerPauseSeconds = "3";
        settings_.reAlarmSeconds = "30";
        settings_.recordImageOn = true;
    }
    const engine::AlarmSettings& alarmSettings() const override { return settings_; }
    void setProgressBar1(int) override {}
    engine::StatusLineLink& barLabel() override { return status_; }

private:
    engine::AlarmSettings settings_;
    NoStatus status_;
};

class AlwaysActive : public engine::ScheduleRowLink {
public:
    bool isActiveSlot(int) const override { return true; }
};

// A grey picture with random blotches, so the scan finds changed points to count around.
std::shared_ptr<platform::capture::GrabbedFrame> noisyFrame(int width, int height, quint32 seed) {
    auto frame = platform::capture::ScriptedGrabber::solid(width, height, 90, 90, 90);
    QRandomGenerator random(seed);
    auto* bits = const_cast<std::uint8_t*>(frame->bits());
    for (int i = 0; i < width * height / 50; ++i) {
        const int x = random.bounded(width);
        const int y = random.bounded(height);
        std::uint8_t* p = bits + y * frame->bytesPerLine() + 3 * x;
        p[0] = p[1] = p[2] = static_cast<std::uint8_t>(random.bounded(256));
    }
    return frame;
}

struct Camera {
    Camera(int width, int height) {
        grabber->push(noisyFrame(width, height, 1));
        worker.setFrameSource(grabber);
        worker.setForm(&form);
        worker.setScheduleRow(&schedule);
        worker.resize();
        worker.MyFrameinit();
        worker.updateSchedule();
        worker.setCamname("Camera 1");
        engine::DetectionSettings values;
        values.lbDtimedate = true;
        values.lbVideoDetect = true;
        values.SliderValue = 10;
        values.MaxColorDiff = 39;
        worker.startDetection(values);
        frames[0] = noisyFrame(width, height, 2);
        frames[1] = noisyFrame(width, height, 3);
    }

    QTemporaryDir dir;
    platform::runtime::FakeRuntime runtime;
    platform::audio::RecordingSoundPlayer sound;
    ScanningForm form;
    AlwaysActive schedule;
    std::shared_ptr<platform::capture::ScriptedGrabber> grabber =
        std::make_shared<platform::capture::ScriptedGrabber>();
    engine::cCheck worker{runtime, sound, dir.path()};
    std::shared_ptr<platform::capture::GrabbedFrame> frames[2];
};

void FrameAndScan(benchmark::State& state) {
    Camera camera(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    int next = 0;
    for (auto _ : state) {
        camera.grabber->push(camera.frames[next]);
        next ^= 1;
        camera.worker.MyFrameCallback2();
        camera.worker.checknow();
    }
    if (camera.worker.alarmPending())
        state.SkipWithError("the scan reported motion; the benchmark must keep scanning");
    state.counters["level"] = camera.worker.larger_count();
}

// The grabber's copy of the latest pipeline buffer (the screen's 32-bit pixels) into a frame of
// its own.
void Grab(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    platform::capture::gst::ensureInitialised();
    GstVideoInfo info;
    gst_video_info_set_format(&info, GST_VIDEO_FORMAT_BGRx, width, height);
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&info), nullptr);
    gst_buffer_memset(buffer, 0, 90, GST_VIDEO_INFO_SIZE(&info));
    QByteArray storage; // written again once each frame is gone, as the grabber does
    for (auto _ : state) {
        auto frame = platform::capture::gst::bottomUpCopy(buffer, info, &storage);
        benchmark::DoNotOptimize(frame->bits());
    }
    gst_buffer_unref(buffer);
}

// One memcpy of a frame's bytes: what any frame path costs at least.
void Memcpy(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(
        platform::capture::GrabbedFrame::strideFor(static_cast<int>(state.range(0))) *
        state.range(1));
    std::vector<std::uint8_t> from(bytes, 90);
    std::vector<std::uint8_t> to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

// The motion scan alone, over a frame with changed points, for its cost per megapixel.
void Scan(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const auto reference = noisyFrame(width, height, 1);
    const auto frame = noisyFrame(width, height, 2);
    engine::DetectionMask mask;
    mask.reset(width, height);
    engine::MotionGrid grid;
    grid.reset(width, height);
    grid.fill(*reference, mask, 4);
    // Comparing with the first reference keeps every scan the same.
    const engine::MotionGrid::Settings settings{4, 39, true};
    for (auto _ : state)
        benchmark::DoNotOptimize(grid.scan(*frame, mask, settings));
}

void JpegFrame(benchmark::State& state) {
    Camera camera(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    camera.worker.MyFrameCallback2();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto frame = camera.worker.capture_and_send("", 75);
        bytes = static_cast<std::size_t>(frame->size());
        benchmark::DoNotOptimize(frame->constData());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BareTurboJpeg(benchmark::State& state) {
    Camera camera(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    camera.worker.MyFrameCallback2();
    const engine::cDIBSection& surface = camera.worker.surface();
    tjhandle handle = tjInitCompress();
    for (auto _ : state) {
        unsigned char* output = nullptr;
        unsigned long size = 0;
        tjCompress2(handle, surface.DIBSectionBitsPtr(), surface.dib_width(),
                    surface.BytesPerScanLine(), surface.dib_height(), TJPF_BGR, &output, &size,
                    TJSAMP_420, 75, TJFLAG_BOTTOMUP);
        benchmark::DoNotOptimize(output);
        tjFree(output);
    }
    tjDestroy(handle);
}

void CaptureSizes(benchmark::internal::Benchmark* bench) {
    bench->Args({320, 240})->Args({640, 480})->Args({1280, 720})->Args({1920, 1080});
    bench->ArgNames({"w", "h"})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(Grab)->Apply(CaptureSizes);
BENCHMARK(FrameAndScan)->Apply(CaptureSizes);
BENCHMARK(Memcpy)->Apply(CaptureSizes);
BENCHMARK(Scan)->Apply(CaptureSizes);
BENCHMARK(JpegFrame)->Apply(CaptureSizes);
BENCHMARK(BareTurboJpeg)->Apply(CaptureSizes);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // the overlay draws text
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
