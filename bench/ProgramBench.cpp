// The whole program as scripts/bench measures it, and its two floors, each measuring itself over
// the same stretch of wall-clock time:
//   program  the real main window on the real capture, sound and viewer layers, one camera of the
//            test pattern at the size and rate asked for, shown whole in the video window the
//            program lays out (a larger frame scaled down to it), detection armed as
//            soon as the camera is live; pattern "ball" moves (the alarm holds most of the time),
//            "smpte100" stands still (no alarm: the scan runs at every tick)
//   bare     the same test pattern, in the pixels the program shows, into a fake sink
//   shown    the same into an X window
// Each prints its figures as "key value" lines and ends non-zero when the run was not the one
// named: another negotiated size or rate, too few or too many frames, the picture not shown whole
// in its video window, detection not armed, or (still pattern) an alarm.
//
//   program_bench program|bare|shown WIDTH HEIGHT RATE PATTERN MEASURE_AT_NS SECONDS
//
// MEASURE_AT_NS is the CLOCK_REALTIME instant the measure begins; start-up counts from
// TAVIX_BENCH_LAUNCH_NS (the same clock) when set, else from the process's first instruction.
#include "engine/cCheck.h"
#include "mainwindow/MainWindowLinks.h"
#include "mainwindow/StoredSettings.h"
#include "mainwindow/frmDisplay.h"
#include "mainwindow/testing/AbsentParts.h"
#include "platform/audio/GsmSoundInput.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/capture/CapturePageDialogs.h"
#include "platform/capture/GstCaptureSystem.h"
#include "platform/capture/GstDeviceSource.h"
#include "platform/capture/VideoWidget.h"
#include "platform/net/TcpStreamSocket.h"
#include "platform/runtime/QtRuntime.h"
#include "platform/settings/IniSettingsStore.h"
#include "platform/ui/QtDialogs.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <mutex>
#include <string>
#include <sys/resource.h>

namespace {

long long realtimeNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

const long long launchedNs = [] {
    const char* launched = std::getenv("TAVIX_BENCH_LAUNCH_NS");
    return launched ? std::atoll(launched) : realtimeNs();
}();

long long msSinceLaunch() {
    return (realtimeNs() - launchedNs) / 1'000'000;
}

struct Run {
    std::string mode;
    int width = 0;
    int height = 0;
    int rate = 0;
    std::string pattern;
    long long measureAtNs = 0;
    int seconds = 0;
};

// What the pattern's output carries: frames counted and the format negotiated. Written on the
// streaming thread, read on the main thread.
struct SourceMeter {
    std::atomic<long long> frames{0};
    std::atomic<long long> firstFrameMs{-1};
    std::mutex mutex;
    int width = 0;
    int height = 0;
    int rateNumerator = 0;
    int rateDenominator = 1;
    std::string format;
    std::string caps;
};
SourceMeter meter;

GstPadProbeReturn countFrames(GstPad*, GstPadProbeInfo* info, gpointer) {
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        long long none = -1;
        meter.firstFrameMs.compare_exchange_strong(none, msSinceLaunch());
        meter.frames.fetch_add(1, std::memory_order_relaxed);
    } else if (GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
               event && GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
        GstCaps* caps = nullptr;
        gst_event_parse_caps(event, &caps);
        const GstStructure* s = gst_caps_get_structure(caps, 0);
        gchar* text = gst_caps_to_string(caps);
        std::lock_guard lock(meter.mutex);
        gst_structure_get_int(s, "width", &meter.width);
        gst_structure_get_int(s, "height", &meter.height);
        gst_structure_get_fraction(s, "framerate", &meter.rateNumerator, &meter.rateDenominator);
        const char* format = gst_structure_get_string(s, "format");
        meter.format = format ? format : "";
        meter.caps = text;
        g_free(text);
    }
    return GST_PAD_PROBE_OK;
}

// The pattern with its size, rate and (when given) pixel format fixed by a caps filter named
// "fixed", whose output the meter counts.
std::string patternDescription(const Run& run, const char* format) {
    std::string caps = "video/x-raw,width=" + std::to_string(run.width) +
                       ",height=" + std::to_string(run.height) +
                       ",framerate=" + std::to_string(run.rate) + "/1";
    if (format)
        caps += std::string(",format=") + format;
    return "videotestsrc pattern=" + run.pattern + " is-live=true ! capsfilter name=fixed caps=\"" +
           caps + "\"";
}

void meterOutputOf(GstElement* bin) {
    GstElement* fixed = gst_bin_get_by_name(GST_BIN(bin), "fixed");
    GstPad* pad = gst_element_get_static_pad(fixed, "src");
    gst_pad_add_probe(pad,
                      static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER |
                                                   GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      countFrames, nullptr, nullptr);
    gst_object_unref(pad);
    gst_object_unref(fixed);
}

// The program's camera: the test pattern at the run's size and rate.
class MeteredPattern : public platform::capture::DeviceSource {
public:
    explicit MeteredPattern(const Run& run) : run_(run) {}
    GstCaps* caps() const override {
        return gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, run_.width, "height",
                                   G_TYPE_INT, run_.height, "framerate", GST_TYPE_FRACTION,
                                   run_.rate, 1, nullptr);
    }
    GstElement* createElement() const override {
        GstElement* bin = gst_parse_bin_from_description(patternDescription(run_, nullptr).c_str(),
                                                         TRUE, nullptr);
        if (bin)
            meterOutputOf(bin);
        return bin;
    }

private:
    Run run_;
};

// CPU seconds, context switches and peak memory of the whole process, all threads.
struct Usage {
    double cpuSeconds = 0;
    long long switches = 0;
    long peakKb = 0;
    long long frames = 0;
    long long atNs = 0;
};

Usage usageNow() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    Usage u;
    u.cpuSeconds = double(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6 +
                   double(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
    u.switches = usage.ru_nvcsw + usage.ru_nivcsw;
    u.peakKb = usage.ru_maxrss;
    u.frames = meter.frames.load();
    u.atNs = realtimeNs();
    return u;
}

// Checks of the run as named; each failure is printed and fails the run.
class Verdict {
public:
    void require(bool holds, const std::string& what) {
        if (!holds) {
            std::fprintf(stderr, "program_bench: %s\n", what.c_str());
            failed_ = true;
        }
    }
    bool failed() const { return failed_; }

private:
    bool failed_ = false;
};

// Prints the measure and checks the source against the run: the negotiated size and rate, and
// the frames counted against the rate (within a tenth, and two frames either way).
void report(const Run& run, const Usage& from, const Usage& to, Verdict& verdict) {
    const double seconds = double(to.atNs - from.atNs) / 1e9;
    const long long frames = to.frames - from.frames;
    std::printf("seconds %.3f\ncpu_s %.4f\nswitches %lld\npeak_kb %ld\nframes %lld\n", seconds,
                to.cpuSeconds - from.cpuSeconds, to.switches - from.switches, to.peakKb, frames);
    std::printf("first_frame_ms %lld\n", meter.firstFrameMs.load());
    std::lock_guard lock(meter.mutex);
    std::printf("caps %s\n", meter.caps.c_str());
    verdict.require(meter.width == run.width && meter.height == run.height,
                    "negotiated " + std::to_string(meter.width) + "x" +
                        std::to_string(meter.height) + ", not the size asked for");
    verdict.require(meter.rateNumerator == run.rate && meter.rateDenominator == 1,
                    "negotiated " + std::to_string(meter.rateNumerator) + "/" +
                        std::to_string(meter.rateDenominator) +
                        " frames/s, not the rate asked for");
    const double expected = run.rate * seconds;
    const double slack = std::max(2.0, expected / 10);
    verdict.require(std::abs(double(frames) - expected) <= slack,
                    std::to_string(frames) + " frames in the measure, expected about " +
                        std::to_string(int(expected)));
}

int msUntil(long long atNs) {
    return int((atNs - realtimeNs()) / 1'000'000);
}

struct Floor {
    Run run;
    Usage from;
    GMainLoop* loop = nullptr;
    int status = 0;
};

int floorPipeline(const Run& run) {
    gst_init(nullptr, nullptr);
    const bool shown = run.mode == "shown";
    const std::string description =
        patternDescription(run, platform::capture::VideoWidget::PixelFormat) +
        (shown ? " ! ximagesink" : " ! fakesink");
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (!pipeline || error) {
        std::fprintf(stderr, "program_bench: %s\n", error ? error->message : "no pipeline");
        return 1;
    }
    meterOutputOf(pipeline);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    Floor floor{run, {}, g_main_loop_new(nullptr, FALSE), 0};
    const int wait = msUntil(run.measureAtNs);
    if (wait < 0) {
        std::fprintf(stderr, "program_bench: started after the measure's beginning\n");
        return 1;
    }
    g_timeout_add(
        guint(wait),
        [](gpointer data) -> gboolean {
            auto& f = *static_cast<Floor*>(data);
            f.from = usageNow();
            g_timeout_add(
                guint(f.run.seconds * 1000),
                [](gpointer data) -> gboolean {
                    auto& f = *static_cast<Floor*>(data);
                    Verdict verdict;
                    report(f.run, f.from, usageNow(), verdict);
                    std::printf("first_picture_ms %lld\n", meter.firstFrameMs.load());
                    std::fflush(stdout);
                    f.status = verdict.failed() ? 1 : 0;
                    g_main_loop_quit(f.loop);
                    return G_SOURCE_REMOVE;
                },
                data);
            return G_SOURCE_REMOVE;
        },
        &floor);
    g_main_loop_run(floor.loop);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return floor.status;
}

// Counts the live picture's paints of a frame, and tells when the first is on screen.
class PaintCounter : public QObject {
public:
    platform::capture::VideoWidget* video = nullptr;
    long long paints = 0;
    long long firstPictureMs = -1;
    std::function<void()> firstShown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return false;
        if (!video) {
            video = dynamic_cast<platform::capture::VideoWidget*>(watched);
            if (!video)
                return false;
            // Only the picture's own paints from here on.
            qApp->removeEventFilter(this);
            video->installEventFilter(this);
        }
        if (watched == video && !video->shownFrame().isNull()) {
            ++paints;
            if (firstPictureMs < 0) {
                firstPictureMs = msSinceLaunch();
                if (firstShown)
                    firstShown();
            }
        }
        return false;
    }
};

// Where start-up goes: the milliseconds at each step on the way to the first picture.
void startupStep(const char* step) {
    std::printf("startup_%s_ms %lld\n", step, msSinceLaunch());
}

int program(int argc, char** argv, const Run& run) {
    startupStep("main");
    QApplication app(argc, argv);
    startupStep("application");
    QApplication::setApplicationName(QStringLiteral("Tavix"));
    QTemporaryDir folder;
    platform::runtime::QtRuntime runtime;
    platform::settings::IniSettingsStore store(folder.filePath(QStringLiteral("settings.ini")));
    platform::capture::QtCapturePageDialogs pages;
    platform::capture::GstCaptureSystem capture(runtime, pages);
    const QString device = QStringLiteral("Test Pattern %1x%2").arg(run.width).arg(run.height);
    capture.addDeviceSource(device, std::make_shared<MeteredPattern>(run));
    auto save = [&](const QString& key, const QString& value) {
        store.SaveSetting(mainwindow::SettingsApp, mainwindow::SettingsSection, key, value);
    };
    save(QStringLiteral("start_detect"), QStringLiteral("2"));
    save(QStringLiteral("cap_driver_index0"), device);
    save(QStringLiteral("check130"), QStringLiteral("1")); // the date on the picture
    save(QStringLiteral("check10"), QStringLiteral("0"));  // no alarm sound

    platform::ui::QtDialogs dialogs;
    platform::audio::GstSoundPlayer sound(runtime);
    platform::audio::GsmSoundInput soundInput;
    mainwindow::AbsentX10Window x10;
    mainwindow::AbsentCallController voice;
    // No modem and no web service: only the picture, the overlay and detection cost CPU here.
    struct : mainwindow::ModemList {
        QList<Modem> modems() override { return {}; }
    } modems;
    struct : mainwindow::WebAlert {
        void PendrixAlert(const mainwindow::WebAlertRequest&) override {}
    } webAlert;

    PaintCounter painted;
    app.installEventFilter(&painted);

    mainwindow::frmDisplay window(mainwindow::SystemServices{
        runtime,
        store,
        dialogs,
        sound,
        soundInput,
        capture,
        [] { return std::make_unique<platform::net::TcpStreamSocket>(QHostAddress::LocalHost); },
        x10,
        voice,
        modems,
        webAlert,
        {},
        folder.path(),
        false,
        [] { return true; },
    });
    startupStep("window");
    if (!window.Form_Load())
        return 1;
    startupStep("loaded");
    window.show();
    startupStep("shown");

    // Arms detection once the camera is live; the poll ends with it.
    QTimer arm;
    arm.setInterval(50);
    QObject::connect(&arm, &QTimer::timeout, [&] {
        engine::cCheck* worker = window.CameraWorker(0);
        if (worker && worker->isEnable() && window.Startnow() == mainwindow::RunStopped) {
            window.Start_Button->click();
            arm.stop();
        }
    });
    painted.firstShown = [&] {
        std::printf("first_picture_ms %lld\n", painted.firstPictureMs);
        std::fflush(stdout);
        window.move(0, 0);
        arm.start();
    };

    Verdict verdict;
    const bool still = run.pattern != "ball";
    auto checkShown = [&](const char* when) {
        const QString at = QString::fromLatin1(when);
        verdict.require(painted.video != nullptr, "no picture painted " + at.toStdString());
        if (!painted.video)
            return;
        // The program shows each frame whole, scaled to its video window (the capture size
        // choice lays that out), so a larger frame is shown smaller, never cut.
        const QSize size = painted.video->size();
        const QSize visible = painted.video->visibleRegion().boundingRect().size();
        const QSize frame = painted.video->shownFrame().size();
        const QSize area = window.videoWindow()->size();
        const QRect onScreen(painted.video->mapToGlobal(QPoint(0, 0)), size);
        verdict.require(painted.video->screen()->geometry().contains(onScreen),
                        "the picture reaches beyond the screen " + at.toStdString());
        verdict.require(size == area && visible == area && frame == QSize(run.width, run.height),
                        QStringLiteral("picture %1x%2 (%3x%4 visible) in a %5x%6 video window "
                                       "of a %7x%8 frame %9")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(visible.width())
                            .arg(visible.height())
                            .arg(area.width())
                            .arg(area.height())
                            .arg(frame.width())
                            .arg(frame.height())
                            .arg(at)
                            .toStdString());
        verdict.require(window.Startnow() == mainwindow::RunDetecting,
                        "detection not armed " + at.toStdString());
        if (still) {
            const engine::cCheck* worker = window.CameraWorker(0);
            verdict.require(worker && worker->getStatus() == engine::cCheck::Armed &&
                                worker->larger_count() == 0,
                            "the still pattern raised the motion level " + at.toStdString());
        }
    };

    const int wait = msUntil(run.measureAtNs);
    if (wait < 0) {
        std::fprintf(stderr, "program_bench: started after the measure's beginning\n");
        return 1;
    }
    Usage from;
    long long paintsFrom = 0;
    QTimer::singleShot(wait, Qt::PreciseTimer, [&] {
        checkShown("at the measure's beginning");
        from = usageNow();
        paintsFrom = painted.paints;
        QTimer::singleShot(run.seconds * 1000, Qt::PreciseTimer, [&] {
            const Usage to = usageNow();
            checkShown("at the measure's end");
            report(run, from, to, verdict);
            const long long paints = painted.paints - paintsFrom;
            std::printf("paints %lld\n", paints);
            if (painted.video)
                std::printf("picture %dx%d\n", painted.video->width(), painted.video->height());
            std::fflush(stdout);
            // The picture keeps up with the frames.
            verdict.require(paints * 10 >= (to.frames - from.frames) * 9,
                            std::to_string(paints) + " pictures painted of " +
                                std::to_string(to.frames - from.frames) + " frames");
            QApplication::exit(verdict.failed() ? 1 : 0);
        });
    });
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        std::fprintf(stderr,
                     "usage: %s program|bare|shown WIDTH HEIGHT RATE PATTERN MEASURE_AT_NS "
                     "SECONDS\n",
                     argv[0]);
        return 2;
    }
    Run run{argv[1], std::atoi(argv[2]),  std::atoi(argv[3]), std::atoi(argv[4]),
            argv[5], std::atoll(argv[6]), std::atoi(argv[7])};
    if (run.width <= 0 || run.height <= 0 || run.rate <= 0 || run.seconds <= 0) {
        std::fprintf(stderr, "program_bench: size, rate and seconds must be positive\n");
        return 2;
    }
    if (run.mode == "program")
        return program(1, argv, run);
    if (run.mode == "bare" || run.mode == "shown")
        return floorPipeline(run);
    std::fprintf(stderr, "program_bench: unknown mode %s\n", argv[1]);
    return 2;
}
