/*
 * Moves video frames from GStreamer's streaming thread to readers on other threads. A pad probe
 * passes buffers and caps events to a FrameSlot, which keeps one referenced buffer, its format and
 * a running number, so a reader gets the newest frame and the ones it missed are dropped.
 * bottomUpCopy then turns such a buffer into a GrabbedFrame, with a row routine chosen by pixel
 * format. The slot guards the frame and the listener with separate mutexes, and never holds both
 * at once.
 */
#include "platform/capture/GstSupport.h"

#include "common/CpuFeatures.h"
#include "common/RuntimeError.h"

#include <cstring>
#include <libyuv/convert_from_argb.h>
#include <libyuv/planar_functions.h>
#include <mutex>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform::capture::gst {

void ensureInitialised() {
    static std::once_flag once;
    // Callers on other threads wait here until the first one has finished, so GStreamer is ready
    // when any of them returns.
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

GstElement* makeElement(const char* factory) {
    GstElement* element = gst_element_factory_make(factory, nullptr);
    if (!element)
        throw common::RuntimeError(
            5, QStringLiteral("The video element %1 is not installed").arg(QLatin1String(factory)));
    // The new element has a floating reference, which the bin it is added to takes over.
    return element;
}

FrameSlot::~FrameSlot() {
    clear();
}

void FrameSlot::setFormat(GstCaps* caps) {
    GstVideoInfo info;
    gst_video_info_init(&info);
    const bool ok = gst_video_info_from_caps(&info, caps);
    std::lock_guard lock(mutex_);
    info_ = info;
    // Caps that cannot be read as a video format turn this off, and latest() then reports no frame
    // even while a buffer is held.
    haveFormat_ = ok;
}

void FrameSlot::put(GstBuffer* buffer) {
    // The probe only lends the buffer, so the slot needs a reference of its own before storing it.
    gst_buffer_ref(buffer);
    GstBuffer* old = nullptr;
    {
        std::lock_guard lock(mutex_);
        old = buffer_;
        buffer_ = buffer;
        // The first frame gets number 1, so a reader that starts from 0 sees it as new.
        ++sequence_;
    }
    // Released outside the lock: the last unref may free the memory, and a reader need not wait
    // for that.
    if (old)
        gst_buffer_unref(old);
    // The lock is held during the call, so setListener() waits for a running listener; a listener
    // that called setListener() itself would deadlock. The frame mutex is free by now, so the
    // listener may call latest().
    std::lock_guard lock(listenerMutex_);
    if (listener_)
        listener_();
}

void FrameSlot::setListener(std::function<void()> listener) {
    std::lock_guard lock(listenerMutex_);
    listener_ = std::move(listener);
}

void FrameSlot::clear() {
    GstBuffer* old = nullptr;
    {
        std::lock_guard lock(mutex_);
        old = buffer_;
        // The number and format stay, so the next frame still differs from the last one a reader
        // saw.
        buffer_ = nullptr;
    }
    if (old)
        gst_buffer_unref(old);
}

// On true the caller owns the new buffer reference and must unref it; on false the outputs are
// left untouched.
bool FrameSlot::latest(GstBuffer** buffer, GstVideoInfo* info, std::uint64_t* sequence) {
    std::lock_guard lock(mutex_);
    if (!buffer_ || !haveFormat_)
        return false;
    *buffer = gst_buffer_ref(buffer_);
    *info = info_;
    if (sequence)
        *sequence = sequence_;
    return true;
}

namespace {

GstPadProbeReturn slotProbe(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto& slot = **static_cast<std::shared_ptr<FrameSlot>*>(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        slot.put(GST_PAD_PROBE_INFO_BUFFER(info));
    } else if (GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
               event && GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
        GstCaps* caps = nullptr;
        gst_event_parse_caps(event, &caps);
        // The event owns the parsed caps, so they are read here and not unreferenced.
        slot.setFormat(caps);
    }
    return GST_PAD_PROBE_OK;
}

void releaseSlot(gpointer data) {
    delete static_cast<std::shared_ptr<FrameSlot>*>(data);
}

} // namespace

void attachSlotProbe(GstPad* pad, std::shared_ptr<FrameSlot> slot) {
    // The probe owns a heap copy of the shared pointer, which keeps the slot alive until GStreamer
    // drops the probe and calls releaseSlot.
    gst_pad_add_probe(pad,
                      static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER |
                                                   GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      slotProbe, new std::shared_ptr<FrameSlot>(std::move(slot)), releaseSlot);
}

namespace {
// xRGB to 24-bit BGR, a pixel at a time: only big-endian screens deliver it.
void packXrgbRows(std::uint8_t* target, int targetStride, const std::uint8_t* source,
                  int sourceStride, int width, int height) {
    for (int y = 0; y < height; ++y) {
        // Source row 0 is the top one and goes last: with height 480 it lands in target row 479.
        std::uint8_t* to = target + qsizetype(height - 1 - y) * targetStride;
        const std::uint8_t* from = source + qsizetype(y) * sourceStride;
        for (int x = 0; x < width; ++x, from += 4, to += 3) {
            to[0] = from[3];
            to[1] = from[2];
            to[2] = from[1];
        }
    }
}

#if defined(__x86_64__)
// BGRx to 24-bit BGR, rows turned bottom-up, with one byte permutation per 16 pixels: near the
// cost of a plain copy. Only for processors that have it.
__attribute__((target("avx512bw,avx512vbmi"))) void
packBgrxRowsByPermutation(std::uint8_t* target, int targetStride, const std::uint8_t* source,
                          int sourceStride, int width, int height) {
    alignas(64) std::uint8_t order[64] = {};
    // Entry i names the source byte for output byte i, skipping each fourth byte: i = 4 gives 4 /
    // 3 * 4 + 4 % 3 = 5, the green of the second pixel.
    for (int i = 0; i < 48; ++i)
        order[i] = static_cast<std::uint8_t>(i / 3 * 4 + i % 3);
    const __m512i picks = _mm512_load_si512(order);
    // Sixteen pixels fill 48 of the 64 bytes; the mask stops the store from writing beyond them.
    constexpr __mmask64 Packed = (__mmask64{1} << 48) - 1;
    // Width 642 leaves 2 pixels after 40 full steps: 8 bytes to load and 6 to store. The masks
    // keep both inside the row.
    const int rest = width % 16;
    const __mmask64 restIn = (__mmask64{1} << (4 * rest)) - 1;
    const __mmask64 restOut = (__mmask64{1} << (3 * rest)) - 1;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* to = target + qsizetype(height - 1 - y) * targetStride;
        const std::uint8_t* from = source + qsizetype(y) * sourceStride;
        for (int x = 0; x + 16 <= width; x += 16, from += 64, to += 48)
            _mm512_mask_storeu_epi8(
                to, Packed, _mm512_maskz_permutexvar_epi8(Packed, picks, _mm512_loadu_si512(from)));
        if (rest != 0)
            _mm512_mask_storeu_epi8(to, restOut,
                                    _mm512_maskz_permutexvar_epi8(
                                        restOut, picks, _mm512_maskz_loadu_epi8(restIn, from)));
    }
}
#endif

// BGRx to 24-bit BGR, rows turned bottom-up.
void packBgrxRows(std::uint8_t* target, int targetStride, const std::uint8_t* source,
                  int sourceStride, int width, int height) {
#if defined(__x86_64__)
    // Asked at run time, because the permutation routine would stop with an illegal instruction on
    // a processor without it.
    if (common::hasWideBytePermutes())
        return packBgrxRowsByPermutation(target, targetStride, source, sourceStride, width, height);
#endif
    // libyuv's ARGB to its RGB24: B, G, R in memory; a negative height turns the rows.
    libyuv::ARGBToRGB24(source, sourceStride, target, targetStride, width, -height);
}
} // namespace

std::shared_ptr<GrabbedFrame> bottomUpCopy(GstBuffer* buffer, const GstVideoInfo& info,
                                           QByteArray* storage) {
    GstVideoInfo format = info;
    GstVideoFrame frame;
    const GstVideoFormat pixels = GST_VIDEO_INFO_FORMAT(&format);
    // The format is tested before mapping, so neither way of failing leaves a mapped frame behind.
    if ((pixels != GST_VIDEO_FORMAT_BGR && pixels != GST_VIDEO_FORMAT_BGRx &&
         pixels != GST_VIDEO_FORMAT_xRGB) ||
        !gst_video_frame_map(&frame, &format, buffer, GST_MAP_READ))
        throw common::RuntimeError(common::ErrInvalidCall,
                                   QStringLiteral("The video frame cannot be read"));
    const int width = GST_VIDEO_FRAME_WIDTH(&frame);
    const int height = GST_VIDEO_FRAME_HEIGHT(&frame);
    const int sourceStride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
    const auto* source = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
    // Width 5 has 15 pixel bytes and a stride of 16, so one padding byte per row.
    const int stride = GrabbedFrame::strideFor(width);
    const auto rowBytes = std::size_t(width) * 3;
    const qsizetype size = qsizetype(stride) * height;
    // Pixel memory no frame uses any more is written again: fresh memory costs page faults.
    QByteArray fresh;
    QByteArray& copy = storage ? *storage : fresh;
    // If an earlier frame still shares the storage, it gets new memory here; otherwise data()
    // below would first copy the old pixels, only for them to be overwritten.
    if (copy.size() != size || !copy.isDetached())
        copy = QByteArray(size, Qt::Uninitialized);
    auto* target = reinterpret_cast<std::uint8_t*>(copy.data());
    // A negative height turns the rows bottom-up on the way.
    switch (pixels) {
    case GST_VIDEO_FORMAT_BGR:
        libyuv::CopyPlane(source, sourceStride, target, stride, int(rowBytes), -height);
        break;
    case GST_VIDEO_FORMAT_BGRx:
        packBgrxRows(target, stride, source, sourceStride, width, height);
        break;
    default:
        // Only xRGB gets here, as the check above has refused other formats.
        packXrgbRows(target, stride, source, sourceStride, width, height);
        break;
    }
    // Every byte is written: the row padding as zeros.
    if (std::size_t(stride) != rowBytes)
        for (int y = 0; y < height; ++y)
            std::memset(target + qsizetype(y) * stride + rowBytes, 0,
                        std::size_t(stride) - rowBytes);
    // The source pointer is invalid from here on, so the unmap follows the last read.
    gst_video_frame_unmap(&frame);
    // The frame shares the storage's memory until it goes.
    return std::make_shared<GrabbedFrame>(width, height, copy, stride);
}

} // namespace platform::capture::gst
