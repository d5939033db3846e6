#include "CaptureFakes.h"
#include "common/ErrorNumbers.h"
#include "platform/runtime/testing/FakeRuntime.h"
#include "platform/settings/testing/MemorySettingsStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace engine {
namespace {

using namespace capturefakes;
using platform::capture::CaptureFilter;
using platform::capture::CapturePin;
using platform::capture::PinDirection;

// Carries nothing but its direction, so pins are told apart by address, as FakeGraph::nameOf does.
class FakePin : public CapturePin {
public:
    explicit FakePin(PinDirection d) : direction(d) {}
    PinDirection Direction() const override { return direction; }
    PinDirection direction;
};

// Owns its pins and lists the input before the output. The plain pointers from Pins stay good only
// while the filter lives.
class FakeFilter : public CaptureFilter {
public:
    FakeFilter(QString n, bool input, bool output) : name(std::move(n)) {
        if (input)
            pins.push_back(std::make_unique<FakePin>(PinDirection::Input));
        if (output)
            pins.push_back(std::make_unique<FakePin>(PinDirection::Output));
    }
    QString Name() const override { return name; }
    std::vector<CapturePin*> Pins() override {
        std::vector<CapturePin*> all;
        for (auto& p : pins)
            all.push_back(p.get());
        return all;
    }
    QString name;
    std::vector<std::unique_ptr<FakePin>> pins;
};

// Records what the graph is told, in order, in one shared log.
struct GraphScript {
    // Names that AddFilter accepts. Leaving one out is how a test makes a device, the grabber or
    // the renderer unavailable.
    QStringList filters{"Cam A", "Cam B", "SampleGrabber", "Video Renderer"};
    // Read through a reference at each Run, so a test can flip it between two calls on the same
    // graph.
    bool runFails = false;
    bool pinPages = true;
    // Graphs built and not yet destroyed: 1 after a reconnect shows that the old one is gone, 0
    // after a disconnect that none is left.
    int alive = 0;
    // Must be set before a graph is requested, because FakeSystem and FakeGraph use it without a
    // null check.
    QStringList* log = nullptr;
    // Handed out at attach time, so replacing it affects only later connections, while frames
    // pushed into the same object reach a graph that is already running.
    std::shared_ptr<platform::capture::ScriptedGrabber> grabber;
};

class FakeVideoWindow : public platform::capture::VideoWindow {
public:
    explicit FakeVideoWindow(QStringList& log) : log_(log) {}
    void setCaption(const QString& c) override { log_ << "caption " + c; }
    void setOwner(QWidget* o) override { log_ << (o ? "owner" : "no owner"); }
    void setLeft(int v) override { log_ << QStringLiteral("left %1").arg(v); }
    void setWidth(int v) override { log_ << QStringLiteral("width %1").arg(v); }
    void setHeight(int v) override { log_ << QStringLiteral("height %1").arg(v); }
    void setTop(int v) override { log_ << QStringLiteral("top %1").arg(v); }
    // Written in base 16, which is why the expected log reads "style 40000000".
    void setWindowStyle(std::int32_t s) override {
        log_ << QStringLiteral("style %1").arg(s, 0, 16);
    }

private:
    QStringList& log_;
};

class FakeGraph : public platform::capture::FilterGraph {
public:
    explicit FakeGraph(GraphScript& script) : script_(script), window_(*script.log) {
        ++script_.alive;
    }
    // The log entry fixes the moment of destruction, so tests can check that it comes after "stop"
    // and before the next "new graph".
    ~FakeGraph() override {
        --script_.alive;
        *script_.log << "release";
    }
    QStringList RegFilterCollection() const override { return script_.filters; }
    // Returns null for an unlisted name and logs nothing. The name decides the pins: the grabber
    // gets an input and an output, the renderer only an input, and any other filter, such as "Cam
    // A", only an output.
    CaptureFilter* AddFilter(const QString& name) override {
        if (!script_.filters.contains(name))
            return nullptr;
        const bool grabber = name == QLatin1String("SampleGrabber");
        const bool renderer = name == QLatin1String("Video Renderer");
        filters_.push_back(std::make_unique<FakeFilter>(name, grabber || renderer, !renderer));
        *script_.log << "add " + name;
        return filters_.back().get();
    }
    void Connect(CapturePin* out, CapturePin* in) override {
        *script_.log << QStringLiteral("connect %1 -> %2").arg(nameOf(out), nameOf(in));
    }
    std::shared_ptr<platform::capture::StillGrabber> AttachStillGrabber(CaptureFilter*) override {
        return script_.grabber;
    }
    platform::capture::VideoWindow& videoWindow() override { return window_; }
    // Logs before it throws, so a failed start still leaves "run" in the log.
    void Run() override {
        *script_.log << "run";
        if (script_.runFails)
            throw common::RuntimeError(common::ErrInvalidCall, QStringLiteral("cannot run"));
    }
    void Stop() override { *script_.log << "stop"; }
    void ShowFilterPropertyPage(CaptureFilter* f, QWidget*) override {
        *script_.log << "filter page " + f->Name();
    }
    bool PinHasPropertyPages(CapturePin*) override { return script_.pinPages; }
    void ShowPinPropertyPage(CapturePin*, QWidget*) override { *script_.log << "pin page"; }
    void SavePinConfiguration(CapturePin*, const QString& path) override {
        *script_.log << "save pin " + path;
    }

private:
    // Finds the owning filter by comparing pin addresses, so that Connect can log names. A pin
    // that is not from this graph gives "?".
    QString nameOf(CapturePin* pin) {
        for (auto& f : filters_)
            for (auto& p : f->pins)
                if (p.get() == pin)
                    return f->name;
        return QStringLiteral("?");
    }
    GraphScript& script_;
    FakeVideoWindow window_;
    // Held by pointer, so filters already handed out by AddFilter stay in place when the vector
    // grows.
    std::vector<std::unique_ptr<FakeFilter>> filters_;
};

class FakeSystem : public platform::capture::CaptureSystem {
public:
    explicit FakeSystem(GraphScript& script) : script_(script) {}
    QStringList ListDevices(const QString& category) override {
        askedCategory = category;
        return devices;
    }
    std::unique_ptr<platform::capture::FilterGraph> NewFilterGraph() override {
        *script_.log << "new graph";
        return std::make_unique<FakeGraph>(script_);
    }
    QStringList devices;
    QString askedCategory;

private:
    GraphScript& script_;
};

class CaptureGraphOps : public ::testing::Test {
protected:
    // The graph is constructed while script.log is still null. That works only because no filter
    // graph is requested until a test calls in, after this body has set the log.
    explicit CaptureGraphOps(int cameras = 1)
        : host(cameras), system(script),
          graph(host, system, settings, runtime, size, folder.path()) {
        script.log = &log;
        script.grabber = std::make_shared<platform::capture::ScriptedGrabber>();
        script.grabber->push(platform::capture::ScriptedGrabber::solid(320, 240, 0, 0, 0));
    }

    QString storedDevice() {
        // The fallback text tells a missing entry from one stored as an empty string.
        return settings.GetSetting("Pendrix", "setting", "cap_driver_index0", "(none)");
    }
    FakeCamera& camera0() { return host.cameras[0]; }

    // Declaration order matters here. Members are destroyed in reverse, so graph goes first, and a
    // filter graph it still holds can log its release while log and script exist.
    QTemporaryDir folder;
    QStringList log;
    GraphScript script;
    FakeHost host;
    FakeSystem system;
    platform::settings::MemorySettingsStore settings;
    platform::runtime::FakeRuntime runtime;
    CaptureSize size;
    CaptureGraph graph;
};

TEST_F(CaptureGraphOps, DeviceListsGetEveryDeviceAndTheSettingsFormsADisconnectChoice) {
    system.devices = {"Cam A", "Cam B"};
    graph.ListCaptureDevices();
    EXPECT_EQ(system.askedCategory, QStringLiteral("{860BB310-5D01-11d0-BD3B-00A0C911CE86}"));
    // The disconnect entry comes last and is only in the camera's list; the wizard's list below
    // holds devices alone.
    EXPECT_EQ(host.cameraChoices[0], QStringList({"Cam A", "Cam B", "---DisConnect---"}));
    EXPECT_EQ(host.wizardChoices, QStringList({"Cam A", "Cam B"}));
}

TEST_F(CaptureGraphOps, WithoutDevicesOnlyTheDisconnectChoiceIsListed) {
    graph.ListCaptureDevices();
    EXPECT_EQ(host.cameraChoices[0], QStringList({"---DisConnect---"}));
    EXPECT_TRUE(host.wizardChoices.isEmpty());
}

TEST_F(CaptureGraphOps, SuccessfulConnectionBuildsRunsAndPlacesTheLivePicture) {
    graph.MyConnect("Cam A", 0);
    // The whole order is checked: all three filters are added before any pins are joined, and the
    // window is placed before the graph runs.
    EXPECT_EQ(log, QStringList({"new graph", "add Cam A", "add Video Renderer", "add SampleGrabber",
                                "connect Cam A -> SampleGrabber",
                                "connect SampleGrabber -> Video Renderer", "caption Cam 0", "owner",
                                "left 9990", "width 320", "height 240", "top 9999",
                                "style 40000000", "run"}));
    EXPECT_EQ(camera0().grabber, script.grabber);
    EXPECT_EQ(camera0().sizedTo, QSize(320, 240));
    EXPECT_EQ(host.icons[0], QStringLiteral("WON"));
    EXPECT_TRUE(host.controlTabHidden);
    EXPECT_EQ(host.myresizes, 1);
    // A lone camera is both head and tail of the ring.
    EXPECT_EQ(graph.ringHead(), 0);
    EXPECT_EQ(graph.ringTail(), 0);
    EXPECT_EQ(host.busyHistory, std::vector<bool>({true, false}));
}

// The capture size sizes the live picture only: the worker keeps the frames' own size.
TEST_F(CaptureGraphOps, TheChosenCaptureSizeSizesTheLivePictureNotTheFrames) {
    size.SetCaptureSize(3);
    graph.MyConnect("Cam A", 0);
    EXPECT_TRUE(log.contains("width 176"));
    EXPECT_TRUE(log.contains("height 144"));
    EXPECT_EQ(camera0().sizedTo, QSize(320, 240));
}

// A store that keeps what it has but cannot write: a read-only file or folder.
class ReadOnlyStore : public platform::settings::MemorySettingsStore {
public:
    void SaveSetting(const QString& app, const QString& section, const QString& key,
                     const QString& value) override {
        if (readOnly)
            throw common::RuntimeError(common::ErrPermissionDenied,
                                       QStringLiteral("Cannot write the settings file"));
        MemorySettingsStore::SaveSetting(app, section, key, value);
    }
    // Starts off so that a test can store a first value, then turns on to make later writes throw
    // while reads still work.
    bool readOnly = false;
};

// One row per way MyConnect can end. A failure keeps the stored choice, so the camera comes back
// once it is there again; a store that cannot be written is no failed camera.
TEST_F(CaptureGraphOps, ConnectOutcomes) {
    const QStringList allFilters{"Cam A", "SampleGrabber", "Video Renderer"};
    struct Case {
        const char* what;
        QStringList filters;
        bool connectedBefore = false;
        bool resizeFails = false;
        bool runFails = false;
        bool readOnlyStore = false;
        const char* stored;
        bool enabled = false;
        bool message = false;
    } cases[] = {
        {.what = "success", .filters = allFilters, .stored = "Cam A", .enabled = true},
        {.what = "success on a read-only store",
         .filters = allFilters,
         .readOnlyStore = true,
         .stored = "Cam Old",
         .enabled = true},
        {.what = "no such device",
         .filters = {"Cam B", "SampleGrabber", "Video Renderer"},
         .stored = "Cam Old",
         .message = true},
        {.what = "no renderer",
         .filters = {"Cam A", "SampleGrabber"},
         .stored = "Cam Old",
         .message = true},
        {.what = "no grabber",
         .filters = {"Cam A", "Video Renderer"},
         .stored = "Cam Old",
         .message = true},
        {.what = "size failure while disabled",
         .filters = allFilters,
         .resizeFails = true,
         .stored = "Cam A",
         .message = true},
        {.what = "size failure while connected",
         .filters = allFilters,
         .connectedBefore = true,
         .resizeFails = true,
         .stored = "Cam A",
         .message = true},
        {.what = "device does not run",
         .filters = allFilters,
         .connectedBefore = true,
         .runFails = true,
         .stored = "Cam Old",
         .message = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHost host;
        ReadOnlyStore settings;
        GraphScript script;
        QStringList log;
        script.log = &log;
        script.grabber = std::make_shared<platform::capture::ScriptedGrabber>();
        script.grabber->push(platform::capture::ScriptedGrabber::solid(160, 120, 0, 0, 0));
        FakeSystem system(script);
        CaptureGraph graph(host, system, settings, runtime, size, folder.path());
        if (c.connectedBefore) {
            graph.MyConnect("Cam A", 0);
            ASSERT_TRUE(host.cameras[0].isEnable);
            host.messages.clear();
        }
        settings.SaveSetting("Pendrix", "setting", "cap_driver_index0", "Cam Old");
        settings.readOnly = c.readOnlyStore;
        script.filters = c.filters;
        script.runFails = c.runFails;
        host.cameras[0].resizeFails = c.resizeFails;
        graph.MyConnect("Cam A", 0);
        EXPECT_EQ(settings.GetSetting("Pendrix", "setting", "cap_driver_index0", "(none)"),
                  QString::fromLatin1(c.stored));
        EXPECT_EQ(host.cameras[0].isEnable, c.enabled);
        EXPECT_EQ(host.buttons[0], c.enabled);
        EXPECT_EQ(host.messages, c.message ? QStringList({"Video Capture device is not available"})
                                           : QStringList());
        EXPECT_EQ(host.busyHistory.back(), false);
    }
}

// A camera's first frame comes some ticks after it starts to run; the connection completes
// then, or fails when the frame source gives up on the camera.
TEST_F(CaptureGraphOps, ConnectionCompletesWithTheFirstFrame) {
    struct Case {
        const char* what;
        int emptyTakes;
        bool delivers;
    } cases[] = {{.what = "frame at once", .emptyTakes = 0, .delivers = true},
                 {.what = "frame after two ticks", .emptyTakes = 2, .delivers = true},
                 {.what = "never a frame", .emptyTakes = 3, .delivers = false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHost host;
        platform::settings::MemorySettingsStore settings;
        GraphScript script;
        QStringList log;
        script.log = &log;
        script.grabber = std::make_shared<platform::capture::ScriptedGrabber>();
        for (int i = 0; i < c.emptyTakes; ++i)
            script.grabber->push(nullptr);
        if (c.delivers)
            script.grabber->push(platform::capture::ScriptedGrabber::solid(160, 120, 0, 0, 0));
        FakeSystem system(script);
        CaptureGraph graph(host, system, settings, runtime, size, folder.path());
        graph.MyConnect("Cam A", 0);
        EXPECT_EQ(host.cameras[0].isEnable, c.emptyTakes == 0);
        EXPECT_EQ(host.busyHistory.back(), c.emptyTakes > 0) << "busy until the first frame";
        runtime.advance(1000);
        EXPECT_EQ(host.cameras[0].isEnable, c.delivers);
        EXPECT_EQ(host.buttons[0], c.delivers);
        EXPECT_EQ(host.cameras[0].sizedTo, c.delivers ? QSize(160, 120) : QSize());
        EXPECT_EQ(graph.ringTail(), c.delivers ? 0 : -1);
        EXPECT_EQ(host.messages, c.delivers
                                     ? QStringList()
                                     : QStringList({"Video Capture device is not available"}));
        EXPECT_EQ(host.busyHistory, std::vector<bool>({true, false}));
        EXPECT_EQ(settings.GetSetting("Pendrix", "setting", "cap_driver_index0"), "Cam A");
    }
}

TEST_F(CaptureGraphOps, DisconnectingBeforeTheFirstFrameEndsTheWait) {
    script.grabber = std::make_shared<platform::capture::ScriptedGrabber>();
    script.grabber->push(nullptr);
    // This frame would complete the connection if a waiting tick were left over. An unchanged
    // resize count after the advance shows that CamDisconnect cancelled the wait.
    script.grabber->push(platform::capture::ScriptedGrabber::solid(160, 120, 0, 0, 0));
    graph.MyConnect("Cam A", 0);
    graph.CamDisconnect(0);
    EXPECT_EQ(host.busyHistory, std::vector<bool>({true, false}));
    const int resizes = camera0().resizes;
    runtime.advance(1000);
    EXPECT_EQ(camera0().resizes, resizes);
    EXPECT_FALSE(camera0().isEnable);
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_F(CaptureGraphOps, PinPageRestartsTheLoopOnceTheNewFramesCome) {
    graph.MyConnect("Cam A", 0);
    host.events.clear();
    // The empty take makes the first resize after the page return false, so the timer stays off
    // until a later tick finds the 640 by 480 frame.
    script.grabber->push(nullptr);
    script.grabber->push(platform::capture::ScriptedGrabber::solid(640, 480, 0, 0, 0));
    graph.PreviewPinConfig(0);
    EXPECT_EQ(host.events, QStringList({"timer off"}));
    runtime.advance(1000);
    EXPECT_EQ(host.events, QStringList({"timer off", "timer on"}));
    EXPECT_EQ(camera0().sizedTo, QSize(640, 480));
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_F(CaptureGraphOps, DisconnectStopsAndReleasesTheGraphAndTheGrabber) {
    graph.MyConnect("Cam A", 0);
    log.clear();
    graph.CamDisconnect(0);
    EXPECT_EQ(log, QStringList({"stop", "release"}));
    EXPECT_EQ(script.alive, 0);
    EXPECT_FALSE(graph.hasGraph());
    EXPECT_FALSE(camera0().isEnable);
    // The worker shares ownership of the grabber, so it has to let go as well or the grabber would
    // outlive its graph.
    EXPECT_EQ(camera0().grabber, nullptr);
    EXPECT_FALSE(host.buttons[0]);
    EXPECT_NO_THROW(graph.CapFilterConfig(0)); // nothing left to configure
}

TEST_F(CaptureGraphOps, ConnectingAgainReleasesTheOldGraphFirst) {
    graph.MyConnect("Cam A", 0);
    graph.MyConnect("Cam B", 0);
    EXPECT_EQ(script.alive, 1);
    // The release must come directly before the second "new graph". Building the new graph first
    // would leave two alive at once, both holding capture devices.
    EXPECT_EQ(log.indexOf("release") + 1, log.lastIndexOf("new graph")); // device freed first
    EXPECT_EQ(storedDevice(), QStringLiteral("Cam B"));
}

TEST_F(CaptureGraphOps, PinPageStopsRunsResizesAndSavesTheConfiguration) {
    graph.MyConnect("Cam A", 0);
    log.clear();
    host.events.clear();
    const int resizes = camera0().resizes;
    graph.PreviewPinConfig(0);
    const QString pinFile = folder.filePath("PreviewConfig0.pin");
    // The page opens while the graph is stopped, and the pin's settings are saved before it runs
    // again. The file name ends in the camera number.
    EXPECT_EQ(log, QStringList({"stop", "pin page", "save pin " + pinFile, "run"}));
    EXPECT_EQ(camera0().resizes, resizes + 1);
    EXPECT_EQ(host.events, QStringList({"timer off", "timer on"}));
}

TEST_F(CaptureGraphOps, PinWithoutPagesOnlyRestartsTheGraph) {
    script.pinPages = false;
    graph.MyConnect("Cam A", 0);
    log.clear();
    graph.PreviewPinConfig(0);
    // Without a page there is nothing to save, so "save pin" is missing too, yet the graph must
    // not stay stopped.
    EXPECT_EQ(log, QStringList({"stop", "run"}));
    EXPECT_TRUE(host.videoTimer);
}

TEST_F(CaptureGraphOps, FailingPinPageStillRestartsTheLoopAndSaysSo) {
    graph.MyConnect("Cam A", 0);
    script.runFails = true;
    graph.PreviewPinConfig(0);
    EXPECT_TRUE(host.videoTimer);
    EXPECT_EQ(host.messages, QStringList({"Video Capture device is not available"}));

    // Second failure, now in the resize after a good run. The timer flag is cleared by hand so
    // that true can only come from this call, which also shows that the graph outlived the first
    // failure.
    script.runFails = false;
    camera0().resizeFails = true;
    host.videoTimer = false;
    graph.PreviewPinConfig(0);
    EXPECT_TRUE(host.videoTimer);
}

TEST_F(CaptureGraphOps, PagesNeedAGraphWithACaptureFilter) {
    // Makes a graph without filters, so the calls have a graph but no capture filter. Both must
    // return before touching the graph or the video timer.
    graph.createGraphManager();
    log.clear();
    graph.PreviewPinConfig(0);
    graph.CapFilterConfig(0);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(host.events.isEmpty());
}

TEST_F(CaptureGraphOps, FilterPageDoesNotResize) {
    graph.MyConnect("Cam A", 0);
    log.clear();
    const int resizes = camera0().resizes;
    graph.CapFilterConfig(0);
    // The single entry also shows that, unlike the pin page, this page opens without stopping the
    // graph.
    EXPECT_EQ(log, QStringList({"filter page Cam A"}));
    EXPECT_EQ(camera0().resizes, resizes);
}

class CaptureRing : public CaptureGraphOps {
protected:
    CaptureRing() : CaptureGraphOps(3) {}
};

// Links cameras in the given order, removes one, and compares head, tail and the path along the
// next links. For {2, 0, 1} the links run 2 to 0 to 1 and back to 2; removing 0 must join 2 to 1,
// giving head 2, tail 1 and the walk {2, 1}.
TEST_F(CaptureRing, RemovalKeepsARing) {
    struct Case {
        QList<std::int16_t> linked;
        std::int16_t removed;
        std::int16_t head, tail;
        QList<int> ring;
    } cases[] = {
        {{0}, 0, 0, 0, {0}},          // a single camera stays
        {{0, 1}, 0, 1, 1, {1}},       // head
        {{0, 1}, 1, 0, 0, {0}},       // tail
        {{0, 1, 2}, 0, 1, 2, {1, 2}}, // head of three
        {{0, 1, 2}, 1, 0, 2, {0, 2}}, // middle
        {{0, 1, 2}, 2, 0, 1, {0, 1}}, // tail of three
        {{0, 1}, 2, 0, 1, {0, 1}},    // absent
        {{2, 0, 1}, 0, 2, 1, {2, 1}}, // middle, ring not in number order
    };
    for (const Case& c : cases) {
        // A new host for each row, so no links are left over from the row before.
        FakeHost fresh(3);
        CaptureGraph ring(fresh, system, settings, runtime, size, folder.path());
        for (std::int16_t camera : c.linked)
            ring.Addlink(camera);
        ring.Dellink(c.removed);
        SCOPED_TRACE(testing::Message() << "remove " << c.removed << " of " << c.linked.size());
        EXPECT_EQ(ring.ringHead(), c.head);
        EXPECT_EQ(ring.ringTail(), c.tail);
        // Follows next from the head until a link leads back to it. The limit of five steps ends
        // the loop on a damaged ring, whose path then differs from the expected one.
        QList<int> walked{ring.ringHead()};
        for (int i = 0; i < 5 && fresh.cameras[std::size_t(walked.last())].next != ring.ringHead();
             ++i)
            walked << fresh.cameras[std::size_t(walked.last())].next;
        EXPECT_EQ(walked, c.ring);
        // One resize in every row, also when the camera is absent or the only one. Addlink adds
        // none, however many cameras were linked.
        EXPECT_EQ(fresh.myresizes, 1);
    }
}

TEST_F(CaptureRing, WalkOfABrokenRingEnds) {
    graph.Addlink(0);
    graph.Addlink(1);
    graph.Addlink(2);
    // The links now run 0 to 1 and then 1 to itself, so a search for the camera before 2 never
    // meets 2 or the head. Dellink must still return: it leaves the tail at 2 and asks for the
    // resize.
    host.cameras[1].next = 1; // a loop that never comes back to the head
    graph.Dellink(2);
    EXPECT_EQ(graph.ringTail(), 2);
    EXPECT_EQ(host.myresizes, 1);
}

} // namespace
} // namespace engine
