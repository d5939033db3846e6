// The whole program as scripts/bench measures it: the real main window on the real capture,
// sound and viewer layers, one camera of the moving test pattern at the size asked for, detection
// armed as soon as the camera is live; the program runs until it is killed. "bare" runs only the
// test pattern into a fake sink, the floor. Both print the milliseconds from the start to the
// first picture on screen (the first buffer for the bare pipeline).
//
//   program_bench program WIDTH HEIGHT     program_bench bare WIDTH HEIGHT
#include "engine/cCheck.h"
#include "mainwindow/MainWindowSeams.h"
#include "mainwindow/StoredSettings.h"
#include "mainwindow/frmDisplay.h"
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
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <gst/gst.h>

namespace {

const auto started = std::chrono::steady_clock::now();

long long sinceStart() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 started)
        .count();
}

constexpr int Rate = 15;

QByteArray patternCaps(int width, int height) {
    return QStringLiteral("video/x-raw,width=%1,height=%2,framerate=%3/1")
        .arg(width)
        .arg(height)
        .arg(Rate)
        .toUtf8();
}

// The test pattern at another size than the built-in device's: the same moving ball at the same
// rate, whatever size the graph asks for.
class SizedPattern : public platform::capture::DeviceSource {
public:
    SizedPattern(int width, int height) : caps_(patternCaps(width, height)) {}
    GstCaps* caps() const override { return gst_caps_from_string(caps_.constData()); }
    GstElement* createElement() const override {
        return gst_parse_bin_from_description(
            QStringLiteral("videotestsrc pattern=ball is-live=true ! video/x-raw,framerate=%1/1")
                .arg(Rate)
                .toUtf8()
                .constData(),
            TRUE, nullptr);
    }

private:
    QByteArray caps_;
};

int bare(int width, int height) {
    gst_init(nullptr, nullptr);
    const QByteArray description =
        "videotestsrc pattern=ball is-live=true ! " + patternCaps(width, height) + " ! fakesink";
    GstElement* pipeline = gst_parse_launch(description.constData(), nullptr);
    if (!pipeline)
        return 1;
    GstIterator* sinks = gst_bin_iterate_sinks(GST_BIN(pipeline));
    GValue item = G_VALUE_INIT;
    if (gst_iterator_next(sinks, &item) == GST_ITERATOR_OK) {
        GstPad* pad = gst_element_get_static_pad(GST_ELEMENT(g_value_get_object(&item)), "sink");
        gst_pad_add_probe(
            pad, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad*, GstPadProbeInfo*, gpointer) {
                std::printf("first_picture_ms %lld\n", sinceStart());
                std::fflush(stdout);
                return GST_PAD_PROBE_REMOVE;
            },
            nullptr, nullptr);
        gst_object_unref(pad);
        g_value_unset(&item);
    }
    gst_iterator_free(sinks);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(loop);
    return 0;
}

int program(int argc, char** argv, int width, int height) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavix"));
    QTemporaryDir folder;
    platform::runtime::QtRuntime runtime;
    platform::settings::IniSettingsStore store(folder.filePath(QStringLiteral("settings.ini")));
    platform::capture::QtCapturePageDialogs pages;
    platform::capture::GstCaptureSystem capture(runtime, pages);
    QString device = QStringLiteral("Test Pattern");
    if (width != 320 || height != 240) {
        device = QStringLiteral("Test Pattern %1x%2").arg(width).arg(height);
        capture.addDeviceSource(device, std::make_shared<SizedPattern>(width, height));
    }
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
    if (!window.Form_Load())
        return 1;
    window.show();

    // Arms detection once the camera is live, and tells when its first picture is on screen.
    QTimer watch;
    bool shown = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        platform::capture::VideoWidget* video = nullptr;
        for (QWidget* child : window.findChildren<QWidget*>())
            if (auto* found = dynamic_cast<platform::capture::VideoWidget*>(child))
                video = found;
        if (!shown && video && !video->shownFrame().isNull()) {
            shown = true;
            std::printf("first_picture_ms %lld\n", sinceStart());
            std::fflush(stdout);
        }
        engine::cCheck* worker = window.CameraWorker(0);
        if (shown && worker && worker->isEnable && window.Startnow() == mainwindow::RunStopped) {
            window.Start_Button->click();
            std::printf("armed_ms %lld\n", sinceStart());
            std::fflush(stdout);
            watch.stop();
        }
    });
    watch.start(1);
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s program|bare WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    if (std::strcmp(argv[1], "bare") == 0)
        return bare(width, height);
    return program(argc, argv, width, height);
}
