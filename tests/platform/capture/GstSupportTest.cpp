#include "platform/capture/GstSupport.h"

#include "common/CpuFeatures.h"

#include <gtest/gtest.h>
#include <vector>

using namespace platform::capture;

namespace {

// A pixel's blue, green and red from its place, so a swapped channel, row or column shows.
std::uint8_t blueAt(int x, int y) {
    return std::uint8_t(x * 7 + y);
}
std::uint8_t greenAt(int x, int y) {
    return std::uint8_t(x + y * 11 + 3);
}
std::uint8_t redAt(int x, int y) {
    return std::uint8_t(200 - x - 2 * y);
}

// A buffer of the format with every row's stride padding filled with 0xEE.
GstBuffer* patternBuffer(GstVideoFormat pixels, int width, int height, GstVideoInfo* info) {
    gst_video_info_set_format(info, pixels, width, height);
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(info), nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    std::fill(map.data, map.data + map.size, 0xEE);
    const int stride = GST_VIDEO_INFO_PLANE_STRIDE(info, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = map.data + y * stride;
            const std::uint8_t b = blueAt(x, y), g = greenAt(x, y), r = redAt(x, y);
            switch (pixels) {
            case GST_VIDEO_FORMAT_BGR:
                p += 3 * x, p[0] = b, p[1] = g, p[2] = r;
                break;
            case GST_VIDEO_FORMAT_BGRx:
                p += 4 * x, p[0] = b, p[1] = g, p[2] = r;
                break;
            default: // xRGB
                p += 4 * x, p[1] = r, p[2] = g, p[3] = b;
                break;
            }
        }
    gst_buffer_unmap(buffer, &map);
    return buffer;
}

} // namespace

TEST(BottomUpCopyTest, EveryFormatAndWidthGivesBottomUpBgrWithZeroPadding) {
    gst::ensureInitialised();
    struct Case {
        GstVideoFormat pixels;
        int width;
    };
    // Widths around the row converters' block sizes, and ones whose rows need padding.
    const Case cases[] = {{GST_VIDEO_FORMAT_BGRx, 1},  {GST_VIDEO_FORMAT_BGRx, 15},
                          {GST_VIDEO_FORMAT_BGRx, 33}, {GST_VIDEO_FORMAT_BGRx, 64},
                          {GST_VIDEO_FORMAT_BGR, 7},   {GST_VIDEO_FORMAT_BGR, 32},
                          {GST_VIDEO_FORMAT_xRGB, 5},  {GST_VIDEO_FORMAT_xRGB, 16}};
    // The wide path where the processor has it, and the baseline on any processor.
    for (const bool wide : {true, false})
        for (const Case& c : cases) {
            common::allowWideBytePermutes(wide);
            SCOPED_TRACE(testing::Message() << gst_video_format_to_string(c.pixels) << " "
                                            << c.width << (wide ? " wide" : " baseline"));
            const int height = 5;
            GstVideoInfo info;
            GstBuffer* buffer = patternBuffer(c.pixels, c.width, height, &info);
            // Storage left with other bytes from an earlier frame is written through.
            QByteArray storage(GrabbedFrame::strideFor(c.width) * height, char(0x55));
            const auto frame = gst::bottomUpCopy(buffer, info, &storage);
            gst_buffer_unref(buffer);
            ASSERT_EQ(frame->width(), c.width);
            ASSERT_EQ(frame->height(), height);
            const int stride = frame->bytesPerLine();
            ASSERT_EQ(stride, GrabbedFrame::strideFor(c.width));
            for (int y = 0; y < height; ++y) {
                const std::uint8_t* row = frame->bits() + (height - 1 - y) * stride;
                for (int x = 0; x < c.width; ++x) {
                    ASSERT_EQ(row[3 * x], blueAt(x, y)) << x << "," << y;
                    ASSERT_EQ(row[3 * x + 1], greenAt(x, y)) << x << "," << y;
                    ASSERT_EQ(row[3 * x + 2], redAt(x, y)) << x << "," << y;
                }
                for (int pad = 3 * c.width; pad < stride; ++pad)
                    ASSERT_EQ(row[pad], 0) << "padding of row " << y;
            }
        }
    common::allowWideBytePermutes(true);
}
