/*
 * Writes bitmap frames into an AVI file through a GStreamer pipeline and offers the choice of
 * coding in a dialog. The calls build on each other: open(), createStream(),
 * makeCompressedStream(), setFormat(), then write() for each frame, and each refuses to run when
 * the step before it has not succeeded. The pipeline is built only in setFormat(), when rate,
 * coding and picture size are all known. close() lets the muxer finish the file and clears the
 * steps taken, so the object can be opened again.
 */
#include "platform/capture/AviFile.h"

#include "platform/capture/GstSupport.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QVBoxLayout>
#include <cstring>
#include <gst/app/gstappsrc.h>

namespace platform::capture {

namespace {

constexpr GstClockTime FinishWait = 5 * GST_SECOND;

struct KnownCoding {
    const char* media;
    std::uint32_t handler;
    const char* title;
};

// Codings the AVI muxer takes, with the handler codes clips carry for them.
constexpr KnownCoding KnownCodings[] = {
    {"image/jpeg", HandlerMotionJpeg, "Motion JPEG"},
    {"video/x-h264", fourCC("H264"), "H.264"},
    {"video/x-divx", fourCC("DIVX"), "DivX"},
};

// Tells whether the encoder can produce the media type, by looking for its name in the caps of the
// source pad templates. No encoder has to be created for this.
bool muxerAccepts(GstElementFactory* encoder, const char* media) {
    for (const GList* t = gst_element_factory_get_static_pad_templates(encoder); t; t = t->next) {
        auto* pad = static_cast<GstStaticPadTemplate*>(t->data);
        if (pad->direction != GST_PAD_SRC)
            continue;
        gst::CapsPtr caps(gst_static_caps_get(&pad->static_caps));
        for (guint i = 0; i < gst_caps_get_size(caps.get()); ++i)
            if (gst_structure_has_name(gst_caps_get_structure(caps.get(), i), media))
                return true;
    }
    return false;
}

// The installed encoder of highest rank for a handler; empty when there is none.
QString encoderFor(std::uint32_t handler) {
    const KnownCoding* coding = nullptr;
    for (const KnownCoding& known : KnownCodings)
        if (known.handler == handler)
            coding = &known;
    if (!coding)
        return {};
    gst::ensureInitialised();
    GList* encoders =
        gst_element_factory_list_get_elements(GST_ELEMENT_FACTORY_TYPE_ENCODER, GST_RANK_NONE);
    // Highest rank first, so the loop can stop at the first match.
    encoders = g_list_sort(encoders, gst_plugin_feature_rank_compare_func);
    QString found;
    for (GList* e = encoders; e && found.isEmpty(); e = e->next)
        if (muxerAccepts(GST_ELEMENT_FACTORY(e->data), coding->media))
            found = QString::fromUtf8(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(e->data)));
    gst_plugin_feature_list_free(encoders);
    return found;
}

// Copies the bytes instead of casting, since the header may not be aligned for a 32-bit read.
std::int32_t headerInt32(const void* header, int offset) {
    std::int32_t value = 0;
    std::memcpy(&value, static_cast<const char*>(header) + offset, 4);
    return value; // bitmap headers are little-endian, as this machine
}

std::int16_t headerInt16(const void* header, int offset) {
    std::int16_t value = 0;
    std::memcpy(&value, static_cast<const char*>(header) + offset, 2);
    return value;
}

} // namespace

// Uncompressed is listed without a check, so the list is never empty; the other codings appear
// only when an encoder for them is installed.
std::vector<Compressor> availableCompressors() {
    std::vector<Compressor> list{
        {QStringLiteral("Full Frames (Uncompressed)"), HandlerUncompressed}};
    for (const KnownCoding& known : KnownCodings)
        if (!encoderFor(known.handler).isEmpty())
            list.push_back({QString::fromLatin1(known.title), known.handler});
    return list;
}

// appsrc (bottom-up BGR) -> vertical flip -> encoder -> avimux -> filesink.
struct AviFile::Writer {
    GstElement* pipeline = nullptr;
    GstElement* source = nullptr;
    std::int32_t frameSize = 0;
    GstClockTime frameDuration = 0;

    // GStreamer requires the NULL state before the last reference goes. This also frees a pipeline
    // that setFormat() gave up halfway.
    ~Writer() {
        if (pipeline) {
            gst_element_set_state(pipeline, GST_STATE_NULL);
            gst_object_unref(pipeline);
        }
    }

    bool failed() {
        gst::ObjectPtr<GstBus> bus(gst_element_get_bus(pipeline));
        GstMessage* error = gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR);
        if (!error)
            return false;
        gst_message_unref(error);
        return true;
    }

    // The muxer writes its index and completes the header only when the end of stream reaches it,
    // so stopping right after the last frame would leave the file incomplete. An error also ends
    // the wait.
    void finish() {
        gst_app_src_end_of_stream(GST_APP_SRC(source));
        gst::ObjectPtr<GstBus> bus(gst_element_get_bus(pipeline));
        GstMessage* done = gst_bus_timed_pop_filtered(
            bus.get(), FinishWait, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        if (done)
            gst_message_unref(done);
    }
};

AviFile::AviFile() {
    gst::ensureInitialised();
}

AviFile::~AviFile() {
    close();
}

// Creates or empties the file at once to learn whether it can be written; the pipeline opens it
// again by name in setFormat(). A file open before is finished first, even if this open then
// fails.
bool AviFile::open(const QString& path) {
    close();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.close();
    path_ = path;
    open_ = true;
    return true;
}

// Rate over scale is frames per second: 30000 over 1001 is about 29.97. Zero is refused in both,
// because the frame duration is scale divided by rate.
bool AviFile::createStream(const AviStreamInfo& info) {
    if (!open_ || info.type != StreamTypeVideo || info.rate == 0 || info.scale == 0)
        return false;
    info_ = info;
    stream_ = true;
    return true;
}

// An empty encoder_ stands for uncompressed, so a failed lookup must return before compressed_ is
// set.
bool AviFile::makeCompressedStream(const CompressOptions& options) {
    if (!stream_)
        return false;
    if (options.handler == HandlerUncompressed) {
        encoder_.clear();
    } else {
        encoder_ = encoderFor(options.handler);
        if (encoder_.isEmpty())
            return false;
    }
    compressed_ = true;
    return true;
}

bool AviFile::setFormat(const void* header, std::int32_t size) {
    // The pipeline is built once per file. 40 bytes is the plain bitmap info header, which holds
    // all the fields read below.
    if (!compressed_ || writer_ || !header || size < 40)
        return false;
    const std::int32_t width = headerInt32(header, 4);
    const std::int32_t height = headerInt32(header, 8);
    const std::int16_t bitCount = headerInt16(header, 14);
    // Only uncompressed bottom-up pictures pass; a negative height means top-down rows, which the
    // flip below would turn over.
    if (width <= 0 || height <= 0 || (bitCount != 24 && bitCount != 32) ||
        headerInt32(header, 16) != 0)
        return false;

    auto writer = std::make_unique<Writer>();
    writer->pipeline = gst_pipeline_new(nullptr);
    gst_object_ref_sink(writer->pipeline);
    std::vector<GstElement*> chain;
    try {
        chain.push_back(gst::makeElement("appsrc"));
        chain.push_back(gst::makeElement("videoflip"));
        if (!encoder_.isEmpty()) {
            chain.push_back(gst::makeElement("videoconvert"));
            // Players expect YUV 4:2:0; left free, an encoder may code the picture as RGB.
            GstElement* planar = gst::makeElement("capsfilter");
            gst::CapsPtr i420(
                gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", nullptr));
            g_object_set(planar, "caps", i420.get(), nullptr);
            chain.push_back(planar);
            chain.push_back(gst::makeElement(encoder_.toUtf8().constData()));
        }
        chain.push_back(gst::makeElement("avimux"));
        chain.push_back(gst::makeElement("filesink"));
    } catch (...) {
        // These elements are not in the pipeline yet and have no owner; sinking the floating
        // reference and dropping it frees them.
        for (GstElement* element : chain)
            gst_object_unref(gst_object_ref_sink(element));
        return false;
    }
    // From here the pipeline owns the elements, so a later failure only has to let writer go.
    for (GstElement* element : chain)
        gst_bin_add(GST_BIN(writer->pipeline), element);
    writer->source = chain.front();
    GstCaps* caps =
        gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, bitCount == 24 ? "BGR" : "BGRx",
                            "width", G_TYPE_INT, width, "height", G_TYPE_INT, height, "framerate",
                            GST_TYPE_FRACTION, int(info_.rate), int(info_.scale), nullptr);
    // Bitmap rows are padded to 4 bytes: 5 pixels of 24 bits take 15 bytes and are stored in 16,
    // so 10 rows make 160.
    writer->frameSize = ((width * (bitCount / 8) + 3) & ~3) * height;
    // Never block: a writer whose muxer failed must not hold up the main loop.
    g_object_set(writer->source, "caps", caps, "format", GST_FORMAT_TIME, "block", FALSE, nullptr);
    gst_caps_unref(caps);
    // In nanoseconds, rounded down: 25 frames a second give 40,000,000.
    writer->frameDuration = gst_util_uint64_scale(GST_SECOND, info_.scale, info_.rate);
    gst_util_set_object_arg(G_OBJECT(chain[1]), "method", "vertical-flip");
    g_object_set(chain.back(), "location", QFile::encodeName(path_).constData(), nullptr);
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
        if (!gst_element_link(chain[i], chain[i + 1]))
            return false;
    if (gst_element_set_state(writer->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return false;
    writer_ = std::move(writer);
    return true;
}

bool AviFile::write(std::int32_t position, const void* bits, std::int32_t size) {
    if (!writer_ || !bits || position < 0 || size != writer_->frameSize || writer_->failed())
        return false;
    // The frame is copied, so the caller may reuse bits at once; the push below takes over the
    // buffer.
    GstBuffer* buffer = gst_buffer_new_memdup(bits, gsize(size));
    // The position alone sets the time: at 25 frames a second, position 50 goes to 2 seconds,
    // whatever was written before.
    GST_BUFFER_PTS(buffer) = GstClockTime(position) * writer_->frameDuration;
    GST_BUFFER_DURATION(buffer) = writer_->frameDuration;
    GST_BUFFER_FLAG_UNSET(buffer, GST_BUFFER_FLAG_DELTA_UNIT); // every frame is a key frame
    return gst_app_src_push_buffer(GST_APP_SRC(writer_->source), buffer) == GST_FLOW_OK;
}

// Finishes before freeing the writer, since that stops the pipeline wherever it is. open() and the
// destructor come through here too, so both may wait for the muxer, up to FinishWait.
void AviFile::close() {
    if (writer_)
        writer_->finish();
    writer_.reset();
    open_ = stream_ = compressed_ = false;
    encoder_.clear();
    path_.clear();
}

bool AviFile::isOpen() const {
    return open_;
}

// Returns 1 with the chosen handler and the valid flag set, or 0 on Cancel with options untouched.
int QtCompressorDialog::choose(QWidget* owner, CompressOptions& options) {
    const std::vector<Compressor> compressors = availableCompressors();
    QDialog dialog(owner);
    dialog.setWindowTitle(QStringLiteral("Video Compression"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    auto* list = new QComboBox(&dialog);
    // Items keep the order of compressors, so the chosen index leads back to the handler. If the
    // present handler is not listed, the first entry stays selected.
    for (const Compressor& c : compressors) {
        list->addItem(c.title);
        if (c.handler == options.handler)
            list->setCurrentIndex(list->count() - 1);
    }
    form->addRow(QStringLiteral("Compressor:"), list);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted || list->currentIndex() < 0)
        return 0;
    options.handler = compressors[std::size_t(list->currentIndex())].handler;
    options.flags |= CompressOptionsValid;
    return 1;
}

} // namespace platform::capture
