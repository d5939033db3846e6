#include "engine/CaptureSize.h"
#include "common/RuntimeError.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class SurfaceWidth : public CaptureCameraLink {
public:
    explicit SurfaceWidth(std::int32_t width) : width_(width) {}
    void setStillGrabber(std::shared_ptr<platform::capture::StillGrabber>) override {}
    bool resize() override { return true; }
    void setEnable(bool) override {}
    std::int16_t Nextcobj() const override { return 0; }
    void setNextcobj(std::int16_t) override {}
    std::int32_t getSizeX() const override {
        // A negative width plays the camera without a surface, whose width cannot be read.
        if (width_ < 0)
            throw common::RuntimeError(common::ErrObjectNotSet, QStringLiteral("no surface"));
        return width_;
    }

private:
    std::int32_t width_;
};

class SizeHost : public CaptureSizeMainWindowLink {
public:
    bool isLoaded() const override { return loaded; }
    void setVideoTimerEnabled(bool enabled) override { timer = enabled; }
    void SaveMainSettings() override { ++saves; }
    void ShowMess(const QString& message) override { shown = message; }
    bool loaded = true;
    // Starts as true so that switching the timer off can be seen.
    bool timer = true;
    int saves = 0;
    QString shown;
};

TEST(CaptureSizeTest, StartsAt320By240WithAStepOf4) {
    const CaptureSize size;
    EXPECT_EQ(size.width(), 320);
    EXPECT_EQ(size.height(), 240);
    EXPECT_EQ(size.DetectStep(), 4);
    EXPECT_EQ(CaptureSize::sizeListTexts(),
              QStringList({"80X60", "88X72", "160X120", "176X144", "320X240"}));
    EXPECT_EQ(CaptureSize::sizeListInitialText(), QStringLiteral("----"));
}

TEST(CaptureSizeTest, SizeTableSetsSizeAndGridStep) {
    struct Case {
        std::int16_t index;
        std::int16_t width, height, step;
    } cases[] = {{0, 80, 60, 8},   {1, 88, 72, 8},    {2, 160, 120, 8},
                 {3, 176, 144, 8}, {4, 320, 240, 16}, {5, 352, 288, 16},
                 {6, 160, 120, 8}, {-1, 160, 120, 8}, {32767, 160, 120, 8}};
    for (const Case& c : cases) {
        CaptureSize size;
        size.SetCaptureSize(c.index);
        EXPECT_EQ(size.width(), c.width) << c.index;
        EXPECT_EQ(size.height(), c.height) << c.index;
        EXPECT_EQ(size.DetectStep(), c.step) << c.index;
    }
}

TEST(CaptureSizeTest, GridStepChangesAt180) {
    // The border lies between 179, which gives 8, and 180, which gives 16. Zero and negative
    // widths count as small.
    const std::pair<std::int16_t, std::int16_t> cases[] = {
        {-1, 8}, {0, 8}, {176, 8}, {179, 8}, {180, 16}, {320, 16}, {32767, 16}};
    for (auto [width, step] : cases)
        EXPECT_EQ(GridStepForWidth(width), step) << width;
}

TEST(CaptureSizeTest, SizeCodesOfSurfaceWidths) {
    // Widths must match exactly: 81 is not rounded to 80 but gets 7, as do 0 and 800. Codes 0 to 6
    // equal the list indexes of the same sizes.
    const std::pair<std::int32_t, std::int16_t> cases[] = {{80, 0},  {88, 1},  {160, 2}, {176, 3},
                                                           {320, 4}, {352, 5}, {640, 6}, {800, 7},
                                                           {0, 7},   {81, 7}};
    for (auto [width, code] : cases)
        EXPECT_EQ(VideoSizeN(SurfaceWidth(width)), code) << width;
    // The camera's exception passes through and is not turned into code 7.
    EXPECT_THROW(VideoSizeN(SurfaceWidth(-1)), common::RuntimeError); // never connected
}

TEST(CaptureSizeTest, ChoiceStopsTheLoopAndAsksForARestart) {
    CaptureSize size;
    SizeHost host;
    // Index 3 gives 176 by 144, and the width is below 180, so the step is 8. The object changes
    // at once although the user is told to restart.
    size.sizeChosen(3, host);
    EXPECT_EQ(size.width(), 176);
    EXPECT_EQ(size.height(), 144);
    EXPECT_EQ(size.DetectStep(), 8);
    EXPECT_FALSE(host.timer);
    EXPECT_EQ(host.saves, 1);
    EXPECT_EQ(host.shown, QStringLiteral("Please Restart !!"));
}

TEST(CaptureSizeTest, ChoiceWhileLoadingIsIgnored) {
    CaptureSize size;
    SizeHost host;
    host.loaded = false;
    size.sizeChosen(0, host);
    // Index 0 would have given 80 by 60 with step 8, so the starting values show that nothing was
    // applied.
    EXPECT_EQ(size.width(), 320);
    EXPECT_EQ(size.DetectStep(), 4);
    EXPECT_TRUE(host.timer);
    EXPECT_EQ(host.saves, 0);
    EXPECT_TRUE(host.shown.isEmpty());
}

} // namespace
} // namespace engine
