/*
 * Writes short clips with AviFile and reads them back through GStreamer, so the check does not
 * rest on the writer's own view of the format. A clip is made in a fixed order: open,
 * createStream, makeCompressedStream, setFormat, then write for each frame and close. The source
 * picture is red above and blue below, which exposes a flipped picture or swapped channels. One
 * reader decodes the frames to RGB, the other stops at the demuxer to show the coded bytes.
 */
#include "platform/capture/AviFile.h"

#include <QImage>
#include <QTemporaryDir>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstring>

namespace platform::capture {
namespace {

struct ReadBack {
    int frames = 0;
    QImage first; // top row first
};

// A "pad-added" handler: links the new pad to the sink pad of `next` unless that is linked.
void linkToNext(GstElement*, GstPad* pad, gpointer next) {
    // gst_element_get_static_pad() returns a new reference, which is given back below whether or
    // not a link was made.
    GstPad* input = gst_element_get_static_pad(GST_ELEMENT(next), "sink");
    if (!gst_pad_is_linked(input))
        gst_pad_link(pad, input);
    gst_object_unref(input);
}

// Decodes the clip as GStreamer's own AVI demuxer reads it.
ReadBack readBack(const QString& path) {
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* source = gst_element_factory_make("filesrc", nullptr);
    GstElement* decode = gst_element_factory_make("decodebin", nullptr);
    GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    g_object_set(source, "location", path.toUtf8().constData(), nullptr);
    // Asking the sink for RGB makes videoconvert deliver three packed bytes a pixel, the layout
    // QImage::Format_RGB888 reads.
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "RGB", nullptr);
    // Without sync the frames come as fast as they are decoded, not at the clip's own pace.
    g_object_set(sink, "caps", caps, "sync", FALSE, nullptr);
    gst_caps_unref(caps);
    gst_bin_add_many(GST_BIN(pipeline), source, decode, convert, sink, nullptr);
    // Only filesrc can be linked to decodebin now: decodebin has no output pad until it has looked
    // at the data, so the link to the converter is made in the "pad-added" handler.
    gst_element_link(source, decode);
    gst_element_link(convert, sink);
    g_signal_connect(decode, "pad-added", G_CALLBACK(linkToNext), convert);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    ReadBack result;
    // A null sample ends the loop, either at the end of the stream or after five seconds without a
    // frame. A broken clip therefore gives a low count instead of a hang.
    while (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 5 * GST_SECOND)) {
        if (result.frames++ == 0) {
            GstStructure* s = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
            int w = 0, h = 0;
            gst_structure_get_int(s, "width", &w);
            gst_structure_get_int(s, "height", &h);
            GstMapInfo map;
            GstBuffer* buffer = gst_sample_get_buffer(sample);
            gst_buffer_map(buffer, &map, GST_MAP_READ);
            // GStreamer pads RGB rows to a multiple of 4 bytes: a width of 81 gives 243 bytes of
            // pixels and a stride of 244. The copy() is needed because the QImage only borrows the
            // mapped memory, which is unmapped next.
            result.first = QImage(map.data, w, h, ((w * 3 + 3) & ~3), QImage::Format_RGB888).copy();
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
    }
    // An element has to be in the NULL state before its last reference goes, and this also stops
    // the streaming threads.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return result;
}

// The first video frame of the clip as the AVI demuxer hands it out, still coded.
QByteArray firstCodedFrame(const QString& path) {
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* source = gst_element_factory_make("filesrc", nullptr);
    GstElement* demux = gst_element_factory_make("avidemux", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    g_object_set(source, "location", path.toUtf8().constData(), nullptr);
    g_object_set(sink, "sync", FALSE, nullptr);
    gst_bin_add_many(GST_BIN(pipeline), source, demux, sink, nullptr);
    gst_element_link(source, demux);
    // The sink sits directly behind the demuxer with no decoder between, so a Motion JPEG frame
    // arrives as JPEG data.
    g_signal_connect(demux, "pad-added", G_CALLBACK(linkToNext), sink);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    QByteArray coded;
    if (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 5 * GST_SECOND)) {
        GstMapInfo map;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        gst_buffer_map(buffer, &map, GST_MAP_READ);
        coded = QByteArray(reinterpret_cast<const char*>(map.data), qsizetype(map.size));
        gst_buffer_unmap(buffer, &map);
        gst_sample_unref(sample);
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return coded;
}

// A 40-byte bitmap information header of a 24-bit bottom-up surface.
std::array<std::uint8_t, 40> infoHeader(int width, int height) {
    std::array<std::uint8_t, 40> header{};
    // Size, width and height fill the first 12 bytes, followed by planes at offset 12 and bits per
    // pixel at offset 14. The positive height marks the rows as bottom-up, and the zeroed
    // compression field means plain RGB.
    const std::int32_t fields[] = {40, width, height};
    std::memcpy(header.data(), fields, sizeof fields);
    const std::int16_t planesBits[] = {1, 24};
    std::memcpy(header.data() + 12, planesBits, sizeof planesBits);
    return header;
}

// Bottom-up rows: red at the top of the picture (last row in memory), blue at the bottom.
QByteArray surface(int width, int height) {
    // Bitmap rows are padded to 4 bytes, so 81 pixels take 244 bytes, while 64 pixels take exactly
    // 192.
    const int stride = (width * 3 + 3) & ~3;
    QByteArray bits(stride * height, '\0');
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            char* p = bits.data() + y * stride + 3 * x;
            // Row 0 in memory is the lowest row of the picture, so small y is the lower half.
            // Pixels are stored blue, green, red, which puts blue at p[0] and red at p[2].
            if (y < height / 2)
                p[0] = char(255); // blue, lower half
            else
                p[2] = char(255); // red, upper half
        }
    return bits;
}

TEST(AviFileTest, ClipsReadBackWithEveryFrameUpright) {
    for (std::uint32_t handler : {HandlerUncompressed, HandlerMotionJpeg}) {
        SCOPED_TRACE(handler);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("clip.avi"));
        // The odd width gives rows that need a padding byte, so a writer that confused width with
        // stride would skew the picture.
        const int width = 81, height = 60, frames = 7;
        AviFile avi;
        ASSERT_TRUE(avi.open(path));
        ASSERT_TRUE(avi.createStream({StreamTypeVideo, 0, 1, 16, 0, QRect(0, 0, width, height)}));
        CompressOptions options;
        options.handler = handler;
        options.flags = CompressOptionsValid;
        ASSERT_TRUE(avi.makeCompressedStream(options));
        const auto header = infoHeader(width, height);
        ASSERT_TRUE(avi.setFormat(header.data(), 40));
        const QByteArray bits = surface(width, height);
        for (int i = 0; i < frames; ++i)
            ASSERT_TRUE(avi.write(i, bits.constData(), std::int32_t(bits.size())));
        // Data one byte short of a whole frame is refused, and the frame count read back below
        // shows that nothing was added for it.
        EXPECT_FALSE(avi.write(frames, bits.constData(), std::int32_t(bits.size()) - 1));
        avi.close();

        const ReadBack clip = readBack(path);
        EXPECT_EQ(clip.frames, frames);
        ASSERT_EQ(clip.first.size(), QSize(width, height));
        // Samples rows 2 and 57 of 60, well away from the colour edge in the middle. The loose
        // limits leave room for JPEG loss.
        const QColor top = clip.first.pixelColor(width / 2, 2);
        const QColor bottom = clip.first.pixelColor(width / 2, height - 3);
        EXPECT_GT(top.red(), 200);
        EXPECT_LT(top.blue(), 60);
        EXPECT_GT(bottom.blue(), 200);
        EXPECT_LT(bottom.red(), 60);
    }
}

TEST(AviFileTest, MotionJpegFramesAreYuv420AsPlayersExpect) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("clip.avi"));
    AviFile avi;
    ASSERT_TRUE(avi.open(path));
    ASSERT_TRUE(avi.createStream({StreamTypeVideo, 0, 1, 16, 0, QRect(0, 0, 64, 48)}));
    CompressOptions options;
    options.handler = HandlerMotionJpeg;
    options.flags = CompressOptionsValid;
    ASSERT_TRUE(avi.makeCompressedStream(options));
    const auto header = infoHeader(64, 48);
    ASSERT_TRUE(avi.setFormat(header.data(), 40));
    const QByteArray bits = surface(64, 48);
    ASSERT_TRUE(avi.write(0, bits.constData(), std::int32_t(bits.size())));
    avi.close();

    QByteArray jpeg = firstCodedFrame(path);
    ASSERT_FALSE(jpeg.isEmpty());
    tjhandle decoder = tjInitDecompress();
    int width = 0, height = 0, sampling = -1, colours = -1;
    // Reads only the JPEG header, which already tells the size, the colour space and the chroma
    // subsampling.
    ASSERT_EQ(tjDecompressHeader3(decoder, reinterpret_cast<unsigned char*>(jpeg.data()),
                                  static_cast<unsigned long>(jpeg.size()), &width, &height,
                                  &sampling, &colours),
              0);
    tjDestroy(decoder);
    EXPECT_EQ(QSize(width, height), QSize(64, 48));
    EXPECT_EQ(colours, TJCS_YCbCr);
    EXPECT_EQ(sampling, TJSAMP_420);
}

TEST(AviFileTest, EachStepNeedsTheOneBefore) {
    QTemporaryDir folder;
    AviFile avi;
    const AviStreamInfo info{StreamTypeVideo, 0, 1, 16, 0, QRect(0, 0, 32, 32)};
    CompressOptions options;
    options.handler = HandlerUncompressed;
    EXPECT_FALSE(avi.createStream(info));
    // The folder "missing" does not exist, so the open fails, and the same object can still open
    // another path afterwards.
    EXPECT_FALSE(avi.open(folder.filePath(QStringLiteral("missing/clip.avi"))));
    ASSERT_TRUE(avi.open(folder.filePath(QStringLiteral("clip.avi"))));
    EXPECT_FALSE(avi.makeCompressedStream(options));
    ASSERT_TRUE(avi.createStream(info));
    // A handler the writer does not know is refused without spoiling the stream: the next call
    // with a known one succeeds.
    options.handler = fourCC("ZZZZ");
    EXPECT_FALSE(avi.makeCompressedStream(options));
    options.handler = HandlerUncompressed;
    ASSERT_TRUE(avi.makeCompressedStream(options));
    auto header = infoHeader(32, 32);
    // Offset 14 holds the low byte of the bit count, so this turns 24 into 16.
    header[14] = 16; // 16 bits per pixel is not a format the writer takes
    EXPECT_FALSE(avi.setFormat(header.data(), 40));
    // The refused format leaves the stream without one, so no frame can be written.
    EXPECT_FALSE(avi.write(0, "x", 1));
}

TEST(AviFileTest, CompressorsStartWithFullFramesAndOfferMotionJpeg) {
    const auto compressors = availableCompressors();
    // An assertion that stops the test, because the entries are indexed below.
    ASSERT_GE(compressors.size(), 2u);
    EXPECT_EQ(compressors[0].title, QStringLiteral("Full Frames (Uncompressed)"));
    EXPECT_EQ(compressors[0].handler, HandlerUncompressed);
    EXPECT_EQ(compressors[1].handler, HandlerMotionJpeg);
}

} // namespace
} // namespace platform::capture
