/*
 * Builds live-capture pipelines on GStreamer and lists the video sources they can start from. A
 * graph takes a snapshot of the devices, turns a filter name into a bin whose ghost pads are the
 * pins, and links those pads when pins are connected. Frames leave the streaming threads through
 * two pad probes: one fills the slot that still grabbers copy from, the other the slot handed to
 * the video window. A graph and its grabbers share one state with the run flags, the bus and the
 * grabber's slot, so a grabber can outlive its graph. Changing between raw and MJPEG needs the
 * pipeline down at NULL.
 */
#include "platform/capture/GstCaptureSystem.h"

#include "common/RuntimeError.h"
#include "common/Ticks.h"
#include "platform/capture/GstDeviceSource.h"
#include "platform/capture/GstSupport.h"
#include "platform/capture/VideoWidget.h"

#include <QFile>
#include <QPointer>
#include <algorithm>
#include <array>
#include <gst/video/colorbalance.h>

namespace platform::capture {

namespace {

// Counted from Run and applied while the slot has no frame: 2999 ms after the start take() still
// answers null, at 3000 ms it throws.
constexpr int FirstFrameWaitMs = 3000;
// Frames per second of the test source, put into its caps as the fraction 15/1. Other kinds of
// device leave the rate at 0, which keeps a frame rate out of their caps.
constexpr int TestPatternRate = 15;

const char RawVideo[] = "video/x-raw";
const char JpegVideo[] = "image/jpeg";

[[noreturn]] void unavailable() {
    throw common::RuntimeError(common::ErrInvalidCall,
                               QStringLiteral("Video Capture device is not available"));
}

// A media type with a frame size. The pixel layout is left out, so YUY2 and NV12 at 320 x 240
// compare equal and make one entry in the list of formats.
struct CaptureFormat {
    QString media;
    int width = 0;
    int height = 0;
    // Whatever is not MJPEG is labelled RGB, no matter which raw layout the device sends: a raw
    // 320 by 240 format reads "RGB 320 x 240".
    QString text() const {
        return QStringLiteral("%1 %2 x %3")
            .arg(media == QLatin1String(JpegVideo) ? QStringLiteral("MJPG") : QStringLiteral("RGB"))
            .arg(width)
            .arg(height);
    }
    bool operator==(const CaptureFormat&) const = default;
};

using Sizes = std::vector<std::pair<int, int>>;

// The sizes a new connection prefers, best first; the program asks a device for none of its own.
Sizes preferredSizes() {
    // The order matters twice: defaultFormat takes the earliest size on offer, and the test source
    // lists its formats in this order.
    return {{320, 240}, {640, 480}, {352, 288}, {176, 144}, {160, 120}};
}

// Tells whether a caps field allows the value, be it a single integer, an inclusive range or a
// list. A width range of 160 to 640 holds 320; a list of 640 and 1280 does not. A missing field
// counts as not allowed.
bool fieldHolds(const GstStructure* s, const char* field, int value) {
    const GValue* v = gst_structure_get_value(s, field);
    if (!v)
        return false;
    if (G_VALUE_HOLDS_INT(v))
        return g_value_get_int(v) == value;
    if (GST_VALUE_HOLDS_INT_RANGE(v))
        return value >= gst_value_get_int_range_min(v) && value <= gst_value_get_int_range_max(v);
    if (GST_VALUE_HOLDS_LIST(v)) {
        for (guint i = 0; i < gst_value_list_get_size(v); ++i) {
            const GValue* item = gst_value_list_get_value(v, i);
            if (G_VALUE_HOLDS_INT(item) && g_value_get_int(item) == value)
                return true;
        }
    }
    return false;
}

// The raw and MJPEG formats a device's caps offer: fixed sizes as given, size ranges through
// the preferred sizes they hold.
std::vector<CaptureFormat> formatsOf(GstCaps* caps, const Sizes& preferred) {
    std::vector<CaptureFormat> formats;
    if (!caps)
        return formats;
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        const GstStructure* s = gst_caps_get_structure(caps, i);
        const QString media = QString::fromUtf8(gst_structure_get_name(s));
        // JPEG is the one compressed format the filters here can decode, so other encoded media
        // are passed over.
        if (media != QLatin1String(RawVideo) && media != QLatin1String(JpegVideo))
            continue;
        // Caps often repeat a size for several pixel layouts. The first one keeps its place and
        // later equals are dropped.
        auto add = [&](int w, int h) {
            const CaptureFormat f{media, w, h};
            if (std::find(formats.begin(), formats.end(), f) == formats.end())
                formats.push_back(f);
        };
        int w = 0, h = 0;
        // Succeeds when both fields are single integers. With a range or list in either, the
        // structure goes on to the loop below, which may add several sizes or, if no preferred
        // size fits, none.
        if (gst_structure_get_int(s, "width", &w) && gst_structure_get_int(s, "height", &h)) {
            add(w, h);
            continue;
        }
        for (auto [pw, ph] : preferred)
            if (fieldHolds(s, "width", pw) && fieldHolds(s, "height", ph))
                add(pw, ph);
    }
    return formats;
}

// The first preferred size the device offers, raw before MJPEG; else none (its own default).
int defaultFormat(const std::vector<CaptureFormat>& formats, const Sizes& preferred) {
    // Size outranks media: with raw 640 x 480 and MJPEG 320 x 240 on offer, the result is the
    // MJPEG entry, because 320 x 240 is tried first. Raw wins where one size comes in both.
    for (auto [w, h] : preferred)
        for (const char* media : {RawVideo, JpegVideo})
            for (std::size_t i = 0; i < formats.size(); ++i)
                if (formats[i].media == QLatin1String(media) && formats[i].width == w &&
                    formats[i].height == h)
                    return int(i);
    return -1;
}

enum class DeviceKind { Monitored, TestPattern, Added };

// One row of a graph's device list. The device is set for Monitored entries and the source for
// Added ones; the test pattern needs neither.
struct DeviceEntry {
    QString name;
    DeviceKind kind = DeviceKind::Monitored;
    gst::ObjectPtr<GstDevice> device;
    std::shared_ptr<const DeviceSource> source;
};

// Starts a monitor, reads its list and stops it again, so each call sees the devices present at
// that moment. A monitor that fails to start gives an empty list, and callers still have the test
// pattern.
std::vector<DeviceEntry> monitoredDevices() {
    std::vector<DeviceEntry> entries;
    gst::ObjectPtr<GstDeviceMonitor> monitor(gst_device_monitor_new());
    gst_device_monitor_add_filter(monitor.get(), "Video/Source", nullptr);
    if (!gst_device_monitor_start(monitor.get()))
        return entries;
    GList* devices = gst_device_monitor_get_devices(monitor.get());
    for (GList* item = devices; item; item = item->next) {
        auto* device = GST_DEVICE(item->data);
        gchar* name = gst_device_get_display_name(device);
        entries.push_back({QString::fromUtf8(name), DeviceKind::Monitored,
                           gst::ObjectPtr<GstDevice>(device), nullptr});
        g_free(name);
    }
    g_list_free(devices); // the entries took over the references
    gst_device_monitor_stop(monitor.get());
    return entries;
}

// What a graph and its still grabbers share: the grabber's frames and the bus errors.
struct GraphState {
    // Filled on a streaming thread by the probe behind a sample grabber. If a graph has several
    // such filters, they all feed this one slot.
    std::shared_ptr<gst::FrameSlot> grabbed = std::make_shared<gst::FrameSlot>();
    // A reference of its own, so a grabber can still drain the bus once the pipeline is gone.
    gst::ObjectPtr<GstBus> bus;
    // Plain fields without a lock, so Run, Stop and take() must not overlap on different threads.
    bool running = false;
    // Sticky: once an error has been collected it stays set until Run or Stop resets it.
    bool failed = false;
    common::Tick runningSince = 0;

    // Takes any error the graph reported; a failed graph delivers no frames until it runs anew.
    void collectErrors() {
        if (!bus)
            return;
        // Popping does not wait; the loop ends as soon as no error is queued.
        while (GstMessage* message = gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR)) {
            failed = true;
            gst_message_unref(message);
        }
        if (failed)
            grabbed->clear();
    }
};

GstBusSyncReply keepOnlyErrors(GstBus*, GstMessage* message, gpointer) {
    return GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR ? GST_BUS_PASS : GST_BUS_DROP;
}

// Hands out copies of the latest frame without waiting; a device that has sent nothing within
// the first-frame wait after the graph started to run is not available.
class GstStillGrabber : public StillGrabber {
public:
    GstStillGrabber(runtime::Runtime& runtime, std::shared_ptr<GraphState> state)
        : runtime_(runtime), state_(std::move(state)) {}

    std::shared_ptr<const GrabbedFrame> take() override {
        // Comes first, so that an error posted since the last call is reported instead of an old
        // picture being handed out.
        state_->collectErrors();
        if (!state_->running || state_->failed)
            unavailable();
        GstBuffer* buffer = nullptr;
        GstVideoInfo info;
        std::uint64_t sequence = 0;
        // On success the buffer comes with a reference that belongs to this call, so each way out
        // from here has to unref it.
        if (!state_->grabbed->latest(&buffer, &info, &sequence)) {
            if (common::tickDiff(runtime_.clock().tickCount(), state_->runningSince) >=
                FirstFrameWaitMs)
                unavailable();
            return nullptr;
        }
        // The same frame asked for again (the scan and the picture on one tick) is copied once.
        if (last_ && sequence == lastSequence_) {
            gst_buffer_unref(buffer);
            return last_;
        }
        std::shared_ptr<GrabbedFrame> frame;
        // A copy that throws must still release the buffer; a leaked reference could keep memory
        // from a source that recycles its buffers.
        try {
            frame = gst::bottomUpCopy(buffer, info, &spareStorage());
        } catch (...) {
            gst_buffer_unref(buffer);
            throw;
        }
        gst_buffer_unref(buffer);
        // Remembered only after the copy has succeeded, so a frame whose copy threw is tried again
        // at the next call.
        last_ = frame;
        lastSequence_ = sequence;
        return frame;
    }

private:
    // Read for its clock. It must outlive the grabber, which may itself outlive the graph.
    runtime::Runtime& runtime_;
    std::shared_ptr<GraphState> state_;
    // Pixel memory that no frame holds any more, else the next in turn (then replaced).
    QByteArray& spareStorage() {
        for (QByteArray& storage : storage_)
            if (storage.isDetached())
                return storage;
        // Starting from 0, the turns go 1, 2, 0 and round again.
        next_ = (next_ + 1) % storage_.size();
        return storage_[next_];
    }

    std::shared_ptr<const GrabbedFrame> last_;
    std::uint64_t lastSequence_ = 0;
    // The worker holds a frame or two while the next is taken.
    std::array<QByteArray, 3> storage_;
    std::size_t next_ = 0;
};

class GstPin : public CapturePin {
public:
    GstPin(PinDirection direction, GstPad* pad) : direction_(direction), pad_(pad) {}
    PinDirection Direction() const override { return direction_; }
    GstPad* pad() const { return pad_.get(); }

private:
    PinDirection direction_;
    // A reference besides the bin's, so the pin's pad stays valid in the graph's destructor, where
    // the pipeline goes before the filters do.
    gst::ObjectPtr<GstPad> pad_;
};

enum class FilterKind { Device, SampleGrabber, Renderer };

// One bin of the pipeline with the pins on its edge. Connections touch the pins alone, so the
// elements inside can be swapped without the neighbouring filters noticing.
class GstFilter : public CaptureFilter {
public:
    GstFilter(QString name, FilterKind kind, GstElement* bin)
        : name_(std::move(name)), kind_(kind), bin_(bin) {}

    QString Name() const override { return name_; }
    std::vector<CapturePin*> Pins() override {
        std::vector<CapturePin*> pins;
        for (auto& pin : pins_)
            pins.push_back(pin.get());
        return pins;
    }

    // A ghost pad carries an inner pad to the edge of the bin, since pads in different bins cannot
    // be linked directly. The pad names are fixed, so a filter can have one pin per direction. An
    // input pin must be added before the output pin to keep the order that Pins() promises.
    void addPin(PinDirection direction, GstElement* inner, const char* innerPad) {
        gst::ObjectPtr<GstPad> target(gst_element_get_static_pad(inner, innerPad));
        GstPad* ghost =
            gst_ghost_pad_new(direction == PinDirection::Input ? "sink" : "src", target.get());
        gst_element_add_pad(bin_, ghost);
        // Adding the pad gave its floating reference to the bin; the extra one taken here belongs
        // to the GstPin.
        pins_.push_back(std::make_unique<GstPin>(direction, GST_PAD(gst_object_ref(ghost))));
    }
    GstPad* outputPad() const {
        for (const auto& pin : pins_)
            if (pin->Direction() == PinDirection::Output)
                return pin->pad();
        return nullptr;
    }
    // Compares addresses and never dereferences the argument, so null or a pin of another graph
    // just gives false.
    bool owns(CapturePin* pin) const {
        return std::any_of(pins_.begin(), pins_.end(),
                           [pin](const auto& own) { return own.get() == pin; });
    }

    FilterKind kind() const { return kind_; }
    GstElement* bin() const { return bin_; }

    // Capture devices only.
    void offer(std::vector<CaptureFormat> offered) {
        // An empty list leaves mjpegOnly false: a device that tells nothing about its formats is
        // treated as raw.
        formats = std::move(offered);
        mjpegOnly = !formats.empty() &&
                    std::none_of(formats.begin(), formats.end(), [](const CaptureFormat& f) {
                        return f.media == QLatin1String(RawVideo);
                    });
    }
    std::vector<CaptureFormat> formats;
    // Index into formats; -1 leaves the choice to the device.
    int chosen = -1;
    bool mjpegOnly = false;
    // These element pointers are borrowed: the bin owns the elements.
    GstElement* source = nullptr;
    GstElement* formatFilter = nullptr;
    GstElement* decoder = nullptr; // in the bin while the format is MJPEG
    int rate = 0;

    void applyFormat() {
        // With chosen at -1 the capsfilter keeps its default of accepting anything. For the test
        // source at index 0 the caps become video/x-raw with width 320, height 240 and framerate
        // 15/1.
        if (!formatFilter || chosen < 0)
            return;
        const CaptureFormat& f = formats[std::size_t(chosen)];
        GstStructure* s = gst_structure_new(f.media.toUtf8().constData(), "width", G_TYPE_INT,
                                            f.width, "height", G_TYPE_INT, f.height, nullptr);
        if (rate > 0)
            gst_structure_set(s, "framerate", GST_TYPE_FRACTION, rate, 1, nullptr);
        // The caps take over the structure, and the property keeps a reference of its own, so the
        // one made here is dropped.
        GstCaps* caps = gst_caps_new_full(s, nullptr);
        g_object_set(formatFilter, "caps", caps, nullptr);
        gst_caps_unref(caps);
    }
    bool needsDecoder() const {
        // Without a choice the answer rests on what the device can send. One that offers nothing
        // but 1280 x 720 MJPEG matches no preferred size, stays at -1 and still needs the decoder.
        if (chosen >= 0)
            return formats[std::size_t(chosen)].media == QLatin1String(JpegVideo);
        return mjpegOnly;
    }
    bool decoderMatches() const { return needsDecoder() == (decoder != nullptr); }
    // Puts a JPEG decoder after the format choice when the format is MJPEG, and takes it out
    // again for raw frames. Only while the graph is stopped.
    void matchDecoder() {
        if (decoderMatches())
            return;
        // The format choice's output links either to the decoder or to the pin, never both.
        GstGhostPad* out = GST_GHOST_PAD(outputPad());
        // The ghost pad stays the same object and merely changes its target, so the GstPin and its
        // link to the next filter survive the swap. Clearing the target first frees the
        // capsfilter's output for the decoder.
        gst_ghost_pad_set_target(out, nullptr);
        if (decoder) {
            // An element must be in NULL before its last reference goes. Removing it from the bin
            // drops that reference and also undoes its link to the capsfilter.
            gst_element_set_state(decoder, GST_STATE_NULL);
            gst_bin_remove(GST_BIN(bin_), decoder);
            decoder = nullptr;
            gst::ObjectPtr<GstPad> raw(gst_element_get_static_pad(formatFilter, "src"));
            gst_ghost_pad_set_target(out, raw.get());
            return;
        }
        decoder = gst::makeElement("jpegdec");
        gst_bin_add(GST_BIN(bin_), decoder);
        // Linked ahead of the format that makes the two fit.
        gst_element_link_pads_full(formatFilter, "src", decoder, "sink",
                                   GST_PAD_LINK_CHECK_NOTHING);
        gst::ObjectPtr<GstPad> decoded(gst_element_get_static_pad(decoder, "src"));
        gst_ghost_pad_set_target(out, decoded.get());
    }

private:
    QString name_;
    FilterKind kind_;
    GstElement* bin_; // owned by the pipeline
    std::vector<std::unique_ptr<GstPin>> pins_;
};

class GstGraph : public FilterGraph {
public:
    GstGraph(runtime::Runtime& runtime, CapturePageDialogs& pages, std::vector<DeviceEntry> devices,
             Sizes preferred)
        : runtime_(runtime), pages_(pages), devices_(std::move(devices)),
          preferred_(std::move(preferred)), pipeline_(gst_pipeline_new(nullptr)),
          state_(std::make_shared<GraphState>()) {
        // Turns the floating reference into one the graph owns until the unref in its destructor.
        gst_object_ref_sink(pipeline_);
        state_->bus.reset(gst_pipeline_get_bus(GST_PIPELINE(pipeline_)));
        gst_bus_set_sync_handler(state_->bus.get(), keepOnlyErrors, nullptr, nullptr);
        auto* widget = new VideoWidget(rendered_);
        window_ = widget;
    }

    ~GstGraph() override {
        // The device is only free for the next graph once this one is down to NULL.
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        // Grabbers may still hold the state; with this flag down their next take() throws.
        state_->running = false;
        state_->grabbed->clear();
        rendered_->clear();
        gst_object_unref(pipeline_);
        // The pointer is null if the window was already destroyed, for instance with its owner,
        // and the delete then does nothing.
        delete window_.data();
    }

    QStringList RegFilterCollection() const override {
        QStringList names;
        for (const DeviceEntry& d : devices_)
            names << d.name;
        names << QLatin1String(SampleGrabberName) << QLatin1String(VideoRendererName);
        return names;
    }

    CaptureFilter* AddFilter(const QString& name) override {
        std::unique_ptr<GstFilter> filter;
        // The two built-in names are tested before the devices, so they win over a device of the
        // same name. Among devices with equal names the first in the list is taken.
        if (name == QLatin1String(SampleGrabberName))
            filter = sampleGrabber();
        else if (name == QLatin1String(VideoRendererName))
            filter = renderer();
        else {
            auto d = std::find_if(devices_.begin(), devices_.end(),
                                  [&](const DeviceEntry& e) { return e.name == name; });
            if (d == devices_.end())
                return nullptr;
            filter = captureDevice(*d);
        }
        if (!gst_bin_add(GST_BIN(pipeline_), filter->bin()))
            throw common::RuntimeError(common::ErrInvalidCall,
                                       QStringLiteral("The filter cannot be added"));
        filters_.push_back(std::move(filter));
        return filters_.back().get();
    }

    void Connect(CapturePin* output, CapturePin* input) override {
        GstFilter* from = filterOf(output);
        GstFilter* to = filterOf(input);
        // Null and foreign pins have no filter here, so they are refused before anything
        // dereferences them. The check also makes the two casts below valid, as this graph's pins
        // are all GstPin objects.
        if (!from || !to || output->Direction() != PinDirection::Output ||
            input->Direction() != PinDirection::Input)
            throw common::RuntimeError(common::ErrInvalidCall,
                                       QStringLiteral("The pins cannot connect"));
        GstPad* out = static_cast<GstPin*>(output)->pad();
        GstPad* in = static_cast<GstPin*>(input)->pad();
        // Links the two pads and inserts nothing itself: conversion is done by the videoconvert
        // behind each input pin. A pad that is already linked is refused as well.
        if (gst_pad_link(out, in) != GST_PAD_LINK_OK)
            throw common::RuntimeError(common::ErrInvalidCall,
                                       QStringLiteral("The pins cannot connect"));
    }

    std::shared_ptr<StillGrabber> AttachStillGrabber(CaptureFilter* sampleGrabber) override {
        // The filter is checked but not kept. Grabbers read the shared state, so two of them on
        // one graph see the same frames and each makes its own copy.
        auto* filter = owned(sampleGrabber);
        if (!filter || filter->kind() != FilterKind::SampleGrabber)
            throw common::RuntimeError(common::ErrInvalidCall,
                                       QStringLiteral("Not a sample grabber of this graph"));
        return std::make_shared<GstStillGrabber>(runtime_, state_);
    }

    VideoWindow& videoWindow() override {
        if (!window_)
            throw common::RuntimeError(common::ErrInvalidCall,
                                       QStringLiteral("The video window is gone"));
        return *window_;
    }

    void Run() override {
        // Errors left from before are drained ahead of the reset; in the other order they would
        // count against the new run.
        state_->collectErrors();
        state_->failed = false;
        // A format chosen since the last run may need another decode chain.
        for (const auto& filter : filters_)
            if (filter->kind() == FilterKind::Device && !filter->decoderMatches()) {
                // The swap relinks pads, so streaming must have ended first. A graph that was
                // running is thereby restarted.
                gst_element_set_state(pipeline_, GST_STATE_NULL);
                filter->matchDecoder();
            }
        // Any result but a failure counts as started, an asynchronous change included. Trouble
        // that shows up later arrives on the bus, where take() finds it.
        if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            gst_element_set_state(pipeline_, GST_STATE_NULL);
            state_->collectErrors();
            state_->failed = false;
            unavailable();
        }
        state_->running = true;
        // Set after the state change, so time spent inside that call does not use up the
        // first-frame wait.
        state_->runningSince = runtime_.clock().tickCount();
        if (window_)
            window_->show();
    }

    void Stop() override {
        // The change to NULL ends the streaming threads before it returns, so no late frame can
        // land in the slot after it is cleared below. The window's slot is not cleared here.
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        state_->running = false;
        state_->collectErrors();
        state_->failed = false;
        state_->grabbed->clear();
    }

    void ShowFilterPropertyPage(CaptureFilter* filter, QWidget* owner) override {
        GstFilter* own = owned(filter);
        if (!own || own->kind() != FilterKind::Device)
            return;
        // Both vectors grow together, so index i means the same channel in each and in the values
        // that come back.
        std::vector<DeviceControl> controls;
        std::vector<GstColorBalanceChannel*> channels;
        if (own->source && GST_IS_COLOR_BALANCE(own->source)) {
            auto* balance = GST_COLOR_BALANCE(own->source);
            // The channel list belongs to the source and must not be freed here.
            for (const GList* item = gst_color_balance_list_channels(balance); item;
                 item = item->next) {
                auto* channel = GST_COLOR_BALANCE_CHANNEL(item->data);
                channels.push_back(channel);
                controls.push_back({QString::fromUtf8(channel->label), channel->min_value,
                                    channel->max_value,
                                    gst_color_balance_get_value(balance, channel)});
            }
        }
        // Asked even when the source has no adjustable channels; the page then gets an empty list.
        const auto values = pages_.adjustControls(owner, own->Name(), controls);
        if (!values)
            return;
        // Bounded by both lengths, in case the page returns fewer values than it was given.
        for (std::size_t i = 0; i < channels.size() && i < values->size(); ++i)
            gst_color_balance_set_value(GST_COLOR_BALANCE(own->source), channels[i], (*values)[i]);
    }

    bool PinHasPropertyPages(CapturePin* pin) override {
        // A null or foreign pin yields no filter, and the condition then stops before the pin is
        // dereferenced.
        GstFilter* own = filterOf(pin);
        return own && own->kind() == FilterKind::Device &&
               pin->Direction() == PinDirection::Output && !own->formats.empty();
    }

    void ShowPinPropertyPage(CapturePin* pin, QWidget* owner) override {
        if (!PinHasPropertyPages(pin))
            return;
        GstFilter* own = filterOf(pin);
        QStringList texts;
        for (const CaptureFormat& f : own->formats)
            texts << f.text();
        // With nothing chosen yet, -1 is passed as 0, so the first entry is shown as current. An
        // answer outside the list is treated like a cancel.
        const auto choice =
            pages_.chooseFormat(owner, own->Name(), texts, std::max(own->chosen, 0));
        if (!choice || *choice < 0 || *choice >= int(own->formats.size()))
            return;
        own->chosen = *choice;
        if (!state_->running)
            own->matchDecoder(); // else at the next Run
        own->applyFormat();
    }

    void SavePinConfiguration(CapturePin* pin, const QString& path) override {
        GstFilter* own = filterOf(pin);
        if (!own || own->kind() != FilterKind::Device || !own->formatFilter)
            throw common::RuntimeError(common::ErrInvalidCall, QStringLiteral("Not a capture pin"));
        GstCaps* caps = nullptr;
        g_object_get(own->formatFilter, "caps", &caps, nullptr);
        // The test source at its default size gives video/x-raw with 320, 240 and 15/1 in caps
        // notation; a device without a chosen format gives ANY.
        gchar* text = caps ? gst_caps_to_string(caps) : g_strdup("ANY");
        if (caps)
            gst_caps_unref(caps);
        QFile file(path);
        // The flush belongs to the test because a write may only reach QFile's buffer, and a full
        // disk then shows up when the buffer is written out.
        const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                             file.write(QByteArray(text) + '\n') >= 0 && file.flush();
        g_free(text);
        if (!written)
            throw common::RuntimeError(common::ErrPathFileAccess,
                                       QStringLiteral("Path/File access error"));
    }

private:
    // Gets from an interface pointer to the graph's own type by comparing addresses. The result is
    // null for a filter of another graph, so callers have to check it.
    GstFilter* owned(CaptureFilter* filter) const {
        for (const auto& own : filters_)
            if (own.get() == filter)
                return own.get();
        return nullptr;
    }
    GstFilter* filterOf(CapturePin* pin) const {
        for (const auto& own : filters_)
            if (own->owns(pin))
                return own.get();
        return nullptr;
    }

    static GstElement* newBin() {
        GstElement* bin = gst_bin_new(nullptr);
        return bin;
    }

    // Source -> format choice.
    std::unique_ptr<GstFilter> captureDevice(const DeviceEntry& entry) {
        GstElement* bin = newBin();
        auto filter = std::make_unique<GstFilter>(entry.name, FilterKind::Device, bin);
        GstElement* source = nullptr;
        switch (entry.kind) {
        case DeviceKind::Monitored: {
            source = gst_device_create_element(entry.device.get(), nullptr);
            gst::CapsPtr caps(gst_device_get_caps(entry.device.get()));
            filter->offer(formatsOf(caps.get(), preferred_));
            break;
        }
        case DeviceKind::Added: {
            source = entry.source->createElement();
            gst::CapsPtr caps(entry.source->caps());
            filter->offer(formatsOf(caps.get(), preferred_));
            break;
        }
        case DeviceKind::TestPattern:
            source = gst::makeElement("videotestsrc");
            gst_util_set_object_arg(G_OBJECT(source), "pattern", "ball");
            // A live source delivers frames in real time, as a camera does, instead of as fast as
            // the pipeline takes them.
            g_object_set(source, "is-live", TRUE, nullptr);
            // Goes round offer(), so mjpegOnly stays false, as fits a source with raw formats
            // alone.
            for (auto [w, h] : preferred_)
                filter->formats.push_back({QLatin1String(RawVideo), w, h});
            filter->rate = TestPatternRate;
            break;
        }
        if (!source) {
            // No pipeline has taken the bin yet, so its reference is still floating; sinking and
            // dropping it frees the bin.
            gst_object_unref(gst_object_ref_sink(bin));
            throw common::RuntimeError(common::ErrInvalidCall,
                                       QStringLiteral("Video Capture device is not available"));
        }
        GstElement* format = gst::makeElement("capsfilter");
        gst_bin_add_many(GST_BIN(bin), source, format, nullptr);
        gst_element_link(source, format);
        filter->source = source;
        filter->formatFilter = format;
        // The order counts from here on: applyFormat needs the index and the capsfilter, and
        // matchDecoder needs the output pin whose target it may change.
        filter->chosen = defaultFormat(filter->formats, preferred_);
        filter->applyFormat();
        filter->addPin(PinDirection::Output, format, "src");
        filter->matchDecoder();
        return filter;
    }

    // Conversion to the screen's 32-bit pixels with the grabber's probe on its way out.
    std::unique_ptr<GstFilter> sampleGrabber() {
        GstElement* bin = newBin();
        auto filter = std::make_unique<GstFilter>(QLatin1String(SampleGrabberName),
                                                  FilterKind::SampleGrabber, bin);
        // The screen's pixels: the renderer after it takes them as they are, and the grabber
        // packs them to 24 bits in the copy it makes anyway.
        GstElement* last = addInputConversion(*filter, bin);
        filter->addPin(PinDirection::Output, last, "src");
        gst::ObjectPtr<GstPad> out(gst_element_get_static_pad(last, "src"));
        gst::attachSlotProbe(out.get(), state_->grabbed);
        return filter;
    }

    // Conversion to the screen's own 32-bit pixels into a sink that paces the stream; the video
    // window paints what reaches it.
    std::unique_ptr<GstFilter> renderer() {
        GstElement* bin = newBin();
        auto filter = std::make_unique<GstFilter>(QLatin1String(VideoRendererName),
                                                  FilterKind::Renderer, bin);
        GstElement* last = addInputConversion(*filter, bin);
        GstElement* sink = gst::makeElement("fakesink");
        // By default fakesink ignores the clock; without this, frames would pass as fast as they
        // arrive.
        g_object_set(sink, "sync", TRUE, nullptr);
        gst_bin_add(GST_BIN(bin), sink);
        gst_element_link(last, sink);
        gst::ObjectPtr<GstPad> in(gst_element_get_static_pad(sink, "sink"));
        gst::attachSlotProbe(in.get(), rendered_);
        return filter;
    }

    // The conversion to the screen's pixels with the filter's input pin on its videoconvert;
    // returns the capsfilter at its far end.
    static GstElement* addInputConversion(GstFilter& filter, GstElement* bin) {
        GstElement* last = addConversion(bin, VideoWidget::PixelFormat);
        // Found by the name addConversion gave it. Each filter has a bin of its own, so the name
        // may recur within one pipeline. The lookup returns a new reference, which is dropped
        // below.
        GstElement* first = gst_bin_get_by_name(GST_BIN(bin), "convert");
        filter.addPin(PinDirection::Input, first, "sink");
        gst_object_unref(first);
        return last;
    }

    // videoconvert ("convert") -> capsfilter of the raw format; returns the capsfilter.
    static GstElement* addConversion(GstElement* bin, const char* pixelFormat) {
        GstElement* convert = gst_element_factory_make("videoconvert", "convert");
        GstElement* format = gst::makeElement("capsfilter");
        if (!convert) {
            gst_object_unref(gst_object_ref_sink(format));
            throw common::RuntimeError(common::ErrInvalidCall,
                                       QStringLiteral("The video element videoconvert is not "
                                                      "installed"));
        }
        // Fixes the pixel format and leaves the size open, so frames keep the size they came with.
        GstCaps* caps =
            gst_caps_new_simple(RawVideo, "format", G_TYPE_STRING, pixelFormat, nullptr);
        g_object_set(format, "caps", caps, nullptr);
        gst_caps_unref(caps);
        gst_bin_add_many(GST_BIN(bin), convert, format, nullptr);
        gst_element_link(convert, format);
        return format;
    }

    runtime::Runtime& runtime_;
    CapturePageDialogs& pages_;
    std::vector<DeviceEntry> devices_;
    Sizes preferred_;
    GstElement* pipeline_;
    std::shared_ptr<GraphState> state_;
    // Kept apart from the grabber's slot, as Stop clears that one and leaves this one alone.
    std::shared_ptr<gst::FrameSlot> rendered_ = std::make_shared<gst::FrameSlot>();
    // Entries are added and never removed while the graph lives, and unique_ptr keeps their
    // addresses when the vector grows, so the filter and pin pointers handed out stay valid.
    std::vector<std::unique_ptr<GstFilter>> filters_;
    QPointer<VideoWidget> window_;
};

} // namespace

GstCaptureSystem::GstCaptureSystem(runtime::Runtime& runtime, CapturePageDialogs& pages)
    : runtime_(runtime), pages_(pages) {
    // GStreamer must be initialised before the first device monitor or pipeline is made.
    gst::ensureInitialised();
}

QStringList GstCaptureSystem::ListDevices(const QString& category) {
    QStringList names;
    // Case is ignored because the category is a GUID written in hexadecimal. Any other category
    // gives an empty list.
    if (category.compare(QLatin1String(VideoInputDeviceCategory), Qt::CaseInsensitive) != 0)
        return names;
    for (const DeviceEntry& d : monitoredDevices())
        names << d.name;
    names << QLatin1String(TestPatternName);
    for (const auto& [name, source] : added_)
        names << name;
    return names;
}

std::unique_ptr<FilterGraph> GstCaptureSystem::NewFilterGraph() {
    // A snapshot: a camera plugged in later appears in the next graph, not in this one. The order
    // is that of ListDevices.
    std::vector<DeviceEntry> devices = monitoredDevices();
    devices.push_back({QLatin1String(TestPatternName), DeviceKind::TestPattern, {}, nullptr});
    for (const auto& [name, source] : added_)
        devices.push_back({name, DeviceKind::Added, {}, source});
    return std::make_unique<GstGraph>(runtime_, pages_, std::move(devices), preferredSizes());
}

void GstCaptureSystem::addDeviceSource(const QString& name,
                                       std::shared_ptr<const DeviceSource> source) {
    // A known name keeps its place in the list and gets the new source. Graphs made earlier go on
    // using the old one, which their shared pointers keep alive.
    for (auto& [known, held] : added_)
        if (known == name) {
            held = std::move(source);
            return;
        }
    added_.emplace_back(name, std::move(source));
}

} // namespace platform::capture
