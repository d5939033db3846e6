/*
 * Pins down the level that MotionGrid::scan gives a frame: 0 when no grid point changed, otherwise
 * the highest count, over the changed points, of the point itself plus its differing neighbours,
 * so 9 at most. The direct tests go through reset, an optional fill and then scan, since the
 * references one call leaves behind decide what the next one finds. One test runs two grids over
 * the same frames, with wide byte permutes allowed for one and not for the other, and demands
 * equal levels and references. The worker tests drive the measure through MyFrameCallback2 and
 * checknow on a fake clock and count alarms in the shared journal.
 */
#include "common/CpuFeatures.h"
#include "engine/MotionGrid.h"
#include "tests/engine/WorkerFixture.h"

#include <random>

namespace {

using engine::DetectionMask;
using engine::MotionGrid;
using workerfakes::FrameBuilder;

// Expected levels count a changed point as 1 and add each of its up to eight neighbours, one step
// away, that differs from that point's reference by more than the limit.
struct LevelCase {
    const char* what;
    int width;
    int height;
    int step;
    std::vector<std::array<int, 2>> changed; // grid points turned white on a grey picture
    std::vector<std::array<int, 2>> masked;
    // When true, the references stay as filled and later frames are measured against them. When
    // false, a changed point takes its new value as reference before its neighbours are compared
    // with it.
    bool compareFirst;
    int expected;
};

// Scans a grey (100) picture whose references were taken, then the same picture with some
// points turned white (250), at MaxColorDiff 20.
int levelAfterChange(const LevelCase& c) {
    DetectionMask mask;
    mask.reset(c.width, c.height);
    // The mask must be complete before fill: an excluded point gets no reference there, and scan
    // skips it both as a centre and as a neighbour.
    for (const auto& [x, y] : c.masked)
        mask.set(x, y, DetectionMask::Excluded);
    MotionGrid grid;
    grid.reset(c.width, c.height);
    // The temporary frame lives until the end of this statement, long enough for fill to read its
    // references from it.
    grid.fill(*FrameBuilder(c.width, c.height, 100).frame(), mask, c.step);
    FrameBuilder changed(c.width, c.height, 100);
    for (const auto& [x, y] : c.changed)
        changed.grey(x, y, 250);
    return grid.scan(*changed.frame(), mask, {c.step, 20, c.compareFirst});
}

TEST(MotionLevel, Table) {
    // Grid points start at one step, not at 0; row and column 0 are read only as neighbours of a
    // changed point, so a change there alone gives 0. At {16, 16} in a 17x17 picture the
    // neighbours at 20 lie outside, which leaves three plus the point: 4. A width of 5 at step 4
    // leaves columns 0 and 4, so five neighbours plus the point: 6.
    const LevelCase cases[] = {
        {"still picture", 40, 30, 4, {}, {}, false, 0},
        // The centre's reference takes its new value first, so every neighbour still grey
        // differs from it.
        {"one changed point on a uniform background", 40, 30, 4, {{8, 8}}, {}, false, 9},
        {"the same, compared with the first frame", 40, 30, 4, {{8, 8}}, {}, true, 1},
        {"neighbours in column 0 and row 0 are read", 40, 30, 4, {{4, 4}}, {}, false, 9},
        {"neighbours beyond the last column and row are skipped",
         17,
         17,
         4,
         {{16, 16}},
         {},
         false,
         4},
        {"two changed neighbours, first frame", 40, 30, 4, {{8, 8}, {12, 8}}, {}, true, 2},
        {"changed point under the mask", 40, 30, 4, {{8, 8}}, {{8, 8}}, false, 0},
        {"masked neighbour is not counted", 40, 30, 4, {{8, 8}}, {{12, 12}}, false, 8},
        {"changes off the grid are not seen",
         40,
         30,
         4,
         {{0, 0}, {2, 2}, {0, 8}, {8, 0}},
         {},
         false,
         0},
        {"step 8 starts at 8", 40, 30, 8, {{4, 4}}, {}, false, 0},
        {"frame as wide as the step has no grid", 4, 30, 4, {{0, 4}}, {}, false, 0},
        {"frame as high as the step has no grid", 30, 4, 4, {{4, 0}}, {}, false, 0},
        {"one pixel wider than the step", 5, 30, 4, {{4, 4}}, {}, false, 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(levelAfterChange(c), c.expected) << c.what;
}

TEST(MotionLevel, FullyMaskedFrameGivesZero) {
    const int w = 24;
    const int h = 16;
    DetectionMask mask;
    mask.reset(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            mask.set(x, y, DetectionMask::Excluded);
    MotionGrid grid;
    grid.reset(w, h);
    // No fill came first, so the references are still 0 and every unmasked point would differ by
    // 255, over the limit of 0. Only the mask can bring the level to zero.
    EXPECT_EQ(grid.scan(*FrameBuilder(w, h, 255).frame(), mask, {4, 0, false}), 0);
}

TEST(MotionLevel, ChangeMustExceedTheLimit) {
    MotionGrid grid;
    DetectionMask mask;
    grid.reset(20, 20);
    mask.reset(20, 20);
    grid.fill(*FrameBuilder(20, 20, 100).frame(), mask, 4);
    // 120 differs from 100 by exactly the limit of 20 and does not count; 121 does. As the
    // references stay at 100, the neighbours of a changed point differ too, hence 9.
    EXPECT_EQ(grid.scan(*FrameBuilder(20, 20, 120).frame(), mask, {4, 20, true}), 0);
    EXPECT_EQ(grid.scan(*FrameBuilder(20, 20, 121).frame(), mask, {4, 20, true}), 9);
}

TEST(MotionLevel, NeighboursUseTheUnroundedLuminance) {
    // Blue 0, green 187, red 1 is 110.30 in luminance: more than 10 from 100, though it rounds
    // to 110.
    FrameBuilder frame(20, 20);
    // Only the centre is grey, so its reference is exactly 100 while all eight neighbours carry
    // the coloured value.
    frame.fill(0, 187, 1).grey(8, 8, 100);
    MotionGrid grid;
    DetectionMask mask;
    grid.reset(20, 20);
    mask.reset(20, 20);
    grid.fill(*frame.frame(), mask, 4);
    ASSERT_EQ(grid.reference(8, 8), 100);
    // Rounded to 110, the neighbours would differ by exactly 10 and none would count. The pair of
    // limits shows that the difference lies above 10 and not above 11.
    EXPECT_EQ(grid.changedNeighbours(*frame.frame(), mask, {4, 10, false}, 8, 8), 8);
    EXPECT_EQ(grid.changedNeighbours(*frame.frame(), mask, {4, 11, false}, 8, 8), 0);
}

TEST(MotionLevel, LastingChangeCountsOnceUnlessComparedWithTheFirstFrame) {
    for (const bool compareFirst : {false, true}) {
        SCOPED_TRACE(compareFirst);
        MotionGrid grid;
        DetectionMask mask;
        grid.reset(40, 30);
        mask.reset(40, 30);
        grid.fill(*FrameBuilder(40, 30, 50).frame(), mask, 4);
        const auto lightOn = FrameBuilder(40, 30, 200).frame();
        // Against the first frame every neighbour of a changed point differs as well.
        EXPECT_EQ(grid.scan(*lightOn, mask, {4, 20, compareFirst}), compareFirst ? 9 : 1);
        // Without compareFirst the first scan moved the references from 50 to 200, so the same
        // frame now shows no change. With it they stay at 50 and the difference of 150 counts in
        // each scan.
        EXPECT_EQ(grid.scan(*lightOn, mask, {4, 20, compareFirst}), compareFirst ? 9 : 0);
    }
}

TEST(MotionLevel, PointsAfterTheHighestLevelStillTakeTheirNewReference) {
    MotionGrid grid;
    DetectionMask mask;
    grid.reset(40, 30);
    mask.reset(40, 30);
    grid.fill(*FrameBuilder(40, 30, 50).frame(), mask, 4);
    FrameBuilder spots(40, 30, 50);
    spots.grey(8, 8, 200).grey(28, 20, 200);
    // The point at (8, 8) already reaches 9, the highest level there is, before (28, 20) is
    // visited.
    EXPECT_EQ(grid.scan(*spots.frame(), mask, {4, 20, false}), 9);
    EXPECT_EQ(grid.reference(28, 20), 200);
    // Had the first scan stopped at its maximum, (28, 20) would still hold 50 and give another 9
    // here.
    EXPECT_EQ(grid.scan(*spots.frame(), mask, {4, 20, false}), 0);
}

TEST(MotionLevel, FrameLargerThanTheGridIsReadOnlyWhereTheGridReaches) {
    MotionGrid grid;
    DetectionMask mask;
    grid.reset(20, 20);
    mask.reset(20, 20);
    FrameBuilder bigger(64, 48, 100);
    bigger.grey(32, 32, 250).grey(40, 8, 250);
    // The references are 0 after reset, so each grid point changes to 100 and then finds its
    // neighbours equal to it: 1. Either white point, if compared, would raise the level to 9.
    EXPECT_EQ(grid.scan(*bigger.frame(), mask, {4, 20, false}), 1)
        << "only the grid's own points are compared";
}

TEST(MotionLevel, MaskedPointsKeepTheirReference) {
    DetectionMask mask;
    mask.reset(20, 20);
    mask.set(8, 8, DetectionMask::Excluded);
    MotionGrid grid;
    grid.reset(20, 20);
    grid.fill(*FrameBuilder(20, 20, 90).frame(), mask, 4);
    // The masked point keeps the 0 from reset although fill has read a picture of 90 everywhere.
    EXPECT_EQ(grid.reference(8, 8), 0);
    EXPECT_EQ(grid.reference(4, 8), 90);
    EXPECT_EQ(grid.reference(2, 2), 0) << "off the grid";
}

TEST(MotionLevel, AChangeOfStepFindsEachPointsReferenceAsItWas) {
    MotionGrid grid;
    DetectionMask mask;
    grid.reset(40, 30);
    mask.reset(40, 30);
    grid.fill(*FrameBuilder(40, 30, 90).frame(), mask, 4);
    const auto light = FrameBuilder(40, 30, 200).frame();
    // Step 8 takes the new value at its own points only.
    EXPECT_EQ(grid.scan(*light, mask, {8, 20, false}), 1);
    EXPECT_EQ(grid.reference(8, 16), 200);
    EXPECT_EQ(grid.reference(4, 8), 90);
    EXPECT_EQ(grid.reference(2, 2), 0) << "off both grids";
    // Back at step 4 the points between still hold the first picture.
    EXPECT_EQ(grid.scan(*light, mask, {4, 20, true}), 9);
    // This scan compared with the first frame, so it stored nothing: (4, 4) keeps 90 from fill,
    // and (32, 24) keeps the 200 it took at step 8.
    EXPECT_EQ(grid.reference(4, 4), 90);
    EXPECT_EQ(grid.reference(32, 24), 200);
    // Neighbours are measured against the centre's reference, not their own. (16, 8) lies on the
    // step 8 grid and holds 200, equal to its neighbours; (12, 8) still holds 90, so all eight
    // differ.
    EXPECT_EQ(grid.changedNeighbours(*light, mask, {4, 20, true}, 16, 8), 0);
    EXPECT_EQ(grid.changedNeighbours(*light, mask, {4, 20, true}, 12, 8), 8);
}

// Random colours near a grey, so some points change by more than the limit and some do not.
std::shared_ptr<platform::capture::GrabbedFrame> blotchedFrame(int width, int height,
                                                               std::mt19937& random) {
    std::uniform_int_distribution<int> near(88, 112);
    FrameBuilder builder(width, height);
    // The order in which the three arguments are evaluated is up to the compiler, so colours may
    // vary between builds. The comparison does not depend on it, as both grids get the same frame.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            builder.set(x, y, std::uint8_t(near(random)), std::uint8_t(near(random)),
                        std::uint8_t(near(random)));
    return builder.frame();
}

TEST(MotionLevel, TheWideAndTheBaselineScanAgree) {
    // A fixed seed makes a failing case come back on the next run.
    std::mt19937 random(7);
    struct Case {
        int width;
        int height;
        int step;
    };
    // Rows of fewer, exactly and more points than one block takes, at every step the wide
    // path serves and one it does not.
    const Case cases[] = {{7, 9, 1},    {37, 11, 2}, {53, 13, 3}, {97, 21, 4},
                          {160, 20, 5}, {33, 40, 4}, {200, 33, 8}};
    for (const Case& c : cases)
        for (const bool compareFirst : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " step " << c.step
                                            << (compareFirst ? " compared with the first" : ""));
            DetectionMask mask;
            mask.reset(c.width, c.height);
            // Draws may hit the same point twice, so this is an upper bound: 7x9 gives at most 6
            // masked points.
            for (int i = 0; i < c.width * c.height / 10; ++i)
                mask.set(int(random() % unsigned(c.width)), int(random() % unsigned(c.height)),
                         DetectionMask::Excluded);
            // A scan can change references, so each path needs its own grid, filled from the same
            // picture and mask.
            MotionGrid grids[2];
            const auto first = blotchedFrame(c.width, c.height, random);
            for (MotionGrid& grid : grids) {
                grid.reset(c.width, c.height);
                grid.fill(*first, mask, c.step);
            }
            for (int scan = 0; scan < 3; ++scan) {
                const auto frame = blotchedFrame(c.width, c.height, random);
                // The limit rises from 12 over 16 to 20, so the paths are compared with different
                // shares of changed points.
                const MotionGrid::Settings settings{c.step, 12 + 4 * scan, compareFirst};
                common::allowWideBytePermutes(true);
                const int wide = grids[0].scan(*frame, mask, settings);
                common::allowWideBytePermutes(false);
                const int baseline = grids[1].scan(*frame, mask, settings);
                // Allowed again before the assertions: a failed ASSERT leaves the test at once and
                // would otherwise keep the setting off for the tests that follow.
                common::allowWideBytePermutes(true);
                ASSERT_EQ(wide, baseline) << "scan " << scan;
                // The references are compared after each scan, since a difference there may show
                // in the level only some frames later.
                for (int y = 0; y < c.height; ++y)
                    for (int x = 0; x < c.width; ++x)
                        ASSERT_EQ(grids[0].reference(x, y), grids[1].reference(x, y))
                            << "reference of " << x << "," << y << " after scan " << scan;
            }
        }
}

// --- through the worker: the level display and the duration test ----------------------------

class MotionWorkerTest : public WorkerFixture {
protected:
    // The camera is connected first because its first frame sizes the worker. Tests that need
    // other detection values change `detection` and call startDetection again.
    void SetUp() override {
        connect(FrameBuilder(40, 30, 100).frame());
        worker->MyFrameinit();
        detection.lbVideoDetect = true;
        detection.SliderValue = 1;
        detection.MaxColorDiff = 20;
        startDetection();
        addViewer("viewer");
    }

    // Pushes a frame that differs from the last one, takes it and makes one step.
    void movingStep() {
        // The first call goes from the grey of 100 in SetUp to 200, so each step changes the whole
        // picture by 100, well over MaxColorDiff.
        moving_ = !moving_;
        grabber->push(FrameBuilder(40, 30, moving_ ? 200 : 100).frame());
        worker->MyFrameCallback2();
        worker->checknow();
    }
    // With a single viewer, one alarm leaves one AlertRemote entry in the journal.
    int alarms() const { return journal.filter("AlertRemote").size(); }

    bool moving_ = false;
};

TEST_F(MotionWorkerTest, StillPictureNeverAlarms) {
    for (int i = 0; i < 10; ++i) {
        worker->MyFrameCallback2();
        worker->checknow();
        runtime.advance(300);
    }
    EXPECT_EQ(alarms(), 0);
    ASSERT_FALSE(form.progress.empty());
    EXPECT_EQ(form.progress.back(), 0);
}

TEST_F(MotionWorkerTest, DurationMustBeStrictlyExceededAndRestartsAfterEachReport) {
    // The second start lies 512 ms below 2^32, so a 32-bit tick count wraps between the steps at
    // 300 and 600 and the duration must be measured across the wrap.
    for (const common::Tick start : {common::Tick{1000}, common::Tick{0xFFFFFE00u}}) {
        SCOPED_TRACE(start);
        journal.clear();
        runtime.setTick(start);
        detection.iDuration = 900;
        startDetection();
        ASSERT_EQ(worker->beginAlarm(), start);
        std::vector<int> reportedAt;
        // Eight steps bring moving_ back to false, so the second round also begins with a change.
        // The following report would be due at 2400, after the loop.
        for (int ms = 0; ms <= 2100; ms += 300) {
            const int before = alarms();
            movingStep();
            if (alarms() > before)
                reportedAt.push_back(ms);
            runtime.advance(300);
        }
        // 900 is not more than 900: the first report comes at 1200, the next 1200 later.
        EXPECT_EQ(reportedAt, (std::vector<int>{1200}));
        EXPECT_EQ(worker->getStatus(), engine::cCheck::Armed);
    }
}

TEST_F(MotionWorkerTest, SensitivityZeroReportsOnEveryScanOnceTheDurationPassed) {
    // With both values at 0 even a still picture reaches the sensitivity; each step of 300 exceeds
    // the duration of 250, so four steps give four reports.
    detection.SliderValue = 0;
    detection.MaxColorDiff = 0;
    detection.iDuration = 250;
    startDetection();
    for (int i = 0; i < 4; ++i) {
        runtime.advance(300);
        worker->MyFrameCallback2();
        worker->checknow();
    }
    EXPECT_EQ(alarms(), 4);
}

TEST_F(MotionWorkerTest, ALevelAlreadyHighAfterReArmingReportsAtOnce) {
    form.settings.reAlarmSeconds = "5";
    detection.iDuration = 1000;
    startDetection();
    runtime.advance(2000);
    movingStep(); // reported: the level has been up since the preset beginAlarm of 0
    ASSERT_EQ(alarms(), 1);
    ASSERT_EQ(worker->getStatus(), engine::cCheck::AlertShowing);
    // Exactly the 5 seconds of reAlarmSeconds, which is already enough for the next checknow to
    // re-arm.
    runtime.advance(5000);
    worker->checknow(); // re-armed; no scan in this step
    ASSERT_EQ(worker->getStatus(), engine::cCheck::Armed);
    // No time passes after re-arming, so this second report comes without a fresh wait of 1000.
    movingStep();
    EXPECT_EQ(alarms(), 2);
}

TEST_F(MotionWorkerTest, MotionCarriesTheMotionVoiceText) {
    worker->raiseSensorAlarm("old");
    startDetection(); // the sensor flag goes down, its text stays
    // The delay keeps the alarm pending, so its voice text can be read before the alarm runs out.
    form.settings.alarmDelaySeconds = "10";
    runtime.advance(300);
    movingStep();
    EXPECT_TRUE(worker->alarmPending());
    EXPECT_EQ(worker->VoicePlaybackFile(), "Motion detected");
    EXPECT_EQ(mainWindow.alertIcon[0], "WREC");
}

TEST_F(MotionWorkerTest, CheckotherPointNeedsAFrameAndAGridPoint) {
    engine::cCheck fresh(runtime, sound, dir.path());
    // This worker has no frame source and has taken no frame, so even a point near the corner is
    // refused.
    EXPECT_THROW(fresh.checkother_point(4, 4), common::RuntimeError);
    worker->MyFrameCallback2();
    EXPECT_EQ(worker->checkother_point(8, 8), 0);
    // The picture is 40 wide, so 400 is no grid point.
    EXPECT_THROW(worker->checkother_point(400, 8), common::RuntimeError);
}

} // namespace
