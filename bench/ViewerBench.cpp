// Frames per second one viewer receives over loopback: frame request, the JPEG encode of the
// camera worker's live surface, announcement and the frame's parts, with real connection objects
// on real sockets and every packet traced to the program's hidden trace window; beside it the
// rate the encode alone allows, the bound; and one bare loopback round trip, the floor of each of
// the protocol's requests.
#include "ViewerClient.h"
#include "callsviewing/RemoteListener.h"
#include "engine/TraceLog.h"
#include "engine/cCheck.h"
#include "mainwindow/frmPrinta.h"
#include "platform/audio/testing/RecordingSoundPlayer.h"
#include "platform/capture/testing/ScriptedGrabber.h"
#include "platform/net/TcpStreamSocket.h"
#include "platform/runtime/testing/FakeRuntime.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace callsviewing;

namespace {

// The benchmark function is entered several times but a process can have just one QApplication,
// hence the static. QApplication keeps references to argc and argv, so those are static too.
QApplication& application() {
    static int argc = 1;
    static char name[] = "viewer_bench";
    static char* argv[] = {name, nullptr};
    // Qt picks its platform while the application is constructed, so this must come first;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// A picture with some detail, so the JPEG has a realistic size.
std::shared_ptr<platform::capture::GrabbedFrame> detailedFrame(QSize size) {
    auto frame = platform::capture::ScriptedGrabber::solid(size.width(), size.height(), 0, 0, 0);
    // The frame offers read access; writing through the cast is sound while this function is still
    // its sole user.
    auto* bits = const_cast<std::uint8_t*>(frame->bits());
    for (int y = 0; y < size.height(); ++y) {
        // Rows are stepped by bytesPerLine, not 3 * width, because a row may end in padding.
        std::uint8_t* line = bits + y * frame->bytesPerLine();
        for (int x = 0; x < size.width(); ++x) {
            // At x = 100, y = 50 the three bytes are 86, 94 (350 cut to eight bits) and 56 (5000
            // >> 4 is 312, cut to eight bits).
            line[3 * x] = static_cast<std::uint8_t>(x ^ y);
            line[3 * x + 1] = static_cast<std::uint8_t>((x * 3 + y) & 0xFF);
            line[3 * x + 2] = static_cast<std::uint8_t>((x * y) >> 4);
        }
    }
    return frame;
}

struct Host : ViewerMainWindowLink {
    std::int16_t count = 0;
    QString RemoteKey() const override { return QStringLiteral("benchkey"); }
    std::int16_t NumOfRemoteConnect() const override { return count; }
    void setNumOfRemoteConnect(std::int16_t value) override { count = value; }
    void ShowMess(const QString&) override {}
};

// One camera worker with a live surface; each request encodes it, as the running system does.
struct Camera : ViewerCamerasLink {
    explicit Camera(QSize size) {
        grabber->push(detailedFrame(size));
        worker.setFrameSource(grabber);
        worker.resize();
        worker.MyFrameCallback2();
    }
    std::int16_t cameraCount() const override { return 1; }
    QByteArray capture_and_send(int, std::int16_t quality) override {
        return worker.capture_and_send(QString(), quality).value_or(QByteArray());
    }
    int VideoSizeN(int) const override { return 4; }

    // The worker is built from dir, runtime and sound, so these must stay declared above it.
    QTemporaryDir dir;
    platform::runtime::FakeRuntime runtime;
    platform::audio::RecordingSoundPlayer sound;
    std::shared_ptr<platform::capture::ScriptedGrabber> grabber =
        std::make_shared<platform::capture::ScriptedGrabber>();
    engine::cCheck worker{runtime, sound, dir.path()};
};

// Frames per second the encode of the live surface alone allows.
double encodeBoundRate(Camera& camera, std::int16_t quality) {
    // Runs until both 0.3 seconds and ten encodes are reached. At 5 ms each that is about 60
    // encodes; at 50 ms the ten take half a second and give 20 per second.
    QElapsedTimer timer;
    timer.start();
    int encoded = 0;
    while (timer.nsecsElapsed() < 300'000'000 || encoded < 10) {
        benchmark::DoNotOptimize(camera.capture_and_send(0, quality).constData());
        ++encoded;
    }
    return encoded * 1e9 / double(timer.nsecsElapsed());
}

struct NoAppliances : ViewerAppliancesLink {
    QList<Appliance> appliances() const override { return {}; }
    void RemoteX10command(const QString&, std::int16_t, std::int16_t) override {}
};

// The activity log left out; the trace as the program keeps it.
struct TracedLog : ViewerLogLink {
    void WriteActivityLog(const QString&, const QString&, const QString&) override {}
    void TraceLine(const QString& text) override { engine::TraceLine(text); }
};

struct Panel : ListenerPanelLink {
    QString VoipPortText() const override { return QStringLiteral("0"); }
    bool AudioEnable() const override { return false; }
    QString PasswordText() const override { return {}; }
    bool SoundInputOpen() const override { return false; }
};

void BM_ViewerFrames(benchmark::State& state) {
    application();
    const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const QHostAddress loopback(QHostAddress::LocalHost);
    constexpr int chunkSize = 4096;

    platform::runtime::FakeRuntime runtime;
    Host host;
    Camera camera(size);
    const QByteArray first = camera.capture_and_send(0, 70);
    NoAppliances appliances;
    TracedLog log;
    mainwindow::frmPrinta trace(engine::traceLog()); // hidden, as in the program
    Panel panel;
    RemoteListener listener(
        {runtime, host, camera, appliances, log, nullptr}, panel,
        std::make_unique<platform::net::TcpStreamSocket>(loopback),
        [loopback] { return std::make_unique<platform::net::TcpStreamSocket>(loopback); }, nullptr);
    runtime.setTick(1'000'000);
    if (!listener.StartRemoteListener()) {
        state.SkipWithError("cannot listen on loopback");
        return;
    }
    ViewerClient viewer([&] { runtime.pumpEvents(); });
    if (!viewer.connectVideo(static_cast<quint16>(listener.localPort())) ||
        !viewer.connectRequest() || !viewer.logIn(host.RemoteKey(), 70, chunkSize)) {
        state.SkipWithError("viewer did not log in");
        return;
    }

    std::int64_t frames = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const auto last = viewer.requestFrame(70);
        const auto frame = last ? viewer.fetchFrame(*last, chunkSize) : std::nullopt;
        if (!frame) {
            state.SkipWithError("frame lost");
            break;
        }
        ++frames;
        bytes += frame->size();
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["frame_bytes"] = double(first.size());
    // The frame request and one request per part.
    state.counters["round_trips_per_frame"] =
        double(1 + (first.size() + chunkSize - 1) / chunkSize);
    state.counters["encode_bound_fps"] = encodeBoundRate(camera, 70);
    state.SetBytesProcessed(bytes);
}

// Wall time, because waiting on sockets uses no CPU time yet limits the rate.
BENCHMARK(BM_ViewerFrames)->Args({320, 240})->Args({640, 480})->UseRealTime();

// The floor of one request and its answer over loopback TCP on one thread, with no event loop
// and nothing of the program: the system calls each round trip of the viewer protocol needs at
// least (send, poll, size, read on the program's side; send and read on the viewer's).
void BM_BareLoopbackRoundTrip(benchmark::State& state) {
    const auto answerBytes = static_cast<std::size_t>(state.range(0));
    const int listening = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listening, 1) != 0 ||
        ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        state.SkipWithError("cannot listen on loopback");
        ::close(listening);
        return;
    }
    const int viewer = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::connect(viewer, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        state.SkipWithError("cannot connect on loopback");
        ::close(viewer);
        ::close(listening);
        return;
    }
    const int program = ::accept(listening, nullptr, nullptr);
    const char request[8] = {9, 0, 6, 0, 2, 0, 51, 0};
    std::vector<char> answer(answerBytes, 'x');
    std::vector<char> buffer(1 << 16);
    for (auto _ : state) {
        ::send(viewer, request, sizeof request, MSG_DONTWAIT | MSG_NOSIGNAL);
        pollfd ready{program, POLLIN, 0};
        ::poll(&ready, 1, -1);
        int waiting = 0;
        ::ioctl(program, FIONREAD, &waiting);
        ::recv(program, buffer.data(), static_cast<std::size_t>(waiting), MSG_DONTWAIT);
        ::send(program, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        std::size_t received = 0;
        while (received < answer.size()) {
            const ssize_t got = ::recv(viewer, buffer.data(), buffer.size(), 0);
            if (got <= 0) {
                state.SkipWithError("loopback closed");
                break;
            }
            received += static_cast<std::size_t>(got);
        }
    }
    ::close(program);
    ::close(viewer);
    ::close(listening);
}

// A part of 4096 bytes and its 6-byte header, as the viewer bench asks for.
BENCHMARK(BM_BareLoopbackRoundTrip)->Arg(4102)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
