/*
 * Checks two geometry calculations against tables of points and rectangles, with no window on
 * screen. One cuts rounded corners from a window's interior; the other picks the place where a
 * form opens next to a window, within the screen and clear of the start button.
 */
#include "mainwindow/WindowFrame.h"

#include <gtest/gtest.h>
#include <vector>

using mainwindow::besideWindow;
using mainwindow::roundedWindowRegion;

namespace {

TEST(WindowFrameTest, ShapeIsTheInteriorWithCornersRoundedAtRadiusTen) {
    const QSize interior(400, 300);
    const QRegion shape = roundedWindowRegion(interior);
    EXPECT_EQ(shape.boundingRect(), QRect(QPoint(), interior));
    struct Point {
        QPoint at;
        bool inside;
    };
    // The corner arcs are centred ten pixels in from both edges. (2,2) lies about 11.3 from
    // (10,10) and is cut off, while (5,5) lies about 7.1 away and stays. (10,0) and (389,0) are
    // where the straight top edge begins and ends.
    const std::vector<Point> points = {
        {{0, 0}, false},     {{2, 2}, false},    {{399, 0}, false}, {{0, 299}, false},
        {{397, 297}, false}, {{10, 0}, true},    {{0, 10}, true},   {{389, 0}, true},
        {{399, 289}, true},  {{200, 150}, true}, {{5, 5}, true},    {{200, 0}, true},
        {{399, 150}, true},  {{200, 299}, true}, {{3, 296}, true},  {{1, 298}, false},
    };
    for (const Point& p : points)
        EXPECT_EQ(shape.contains(p.at), p.inside) << p.at.x() << "," << p.at.y();
}

TEST(WindowFrameTest, FormOpensBesideTheWindowAndNeverOverTheStartButton) {
    const QRect screen(0, 0, 1600, 900);
    const QSize form(420, 360);
    struct Case {
        const char* name;
        QRect window;
        QPoint expected;
    };
    // The gap is 8 pixels: 400 + 350 + 8 gives 758 on the right, and 1100 - 8 - 420 gives 672 on
    // the left. In the third case the form would end at 1060, so it moves up to 900 - 360 = 540.
    const std::vector<Case> cases = {
        {"room on the right", {400, 200, 350, 386}, {758, 200}},
        {"room on the left only", {1100, 200, 350, 386}, {672, 200}},
        {"slides up along the right side", {400, 700, 350, 180}, {758, 540}},
        {"below a wide window", {100, 100, 1400, 300}, {100, 408}},
        {"above a wide window low on the screen", {100, 500, 1400, 390}, {100, 132}},
    };
    for (const Case& c : cases) {
        const QRect start(c.window.left() + 10, c.window.bottom() - 40, 120, 30);
        EXPECT_EQ(besideWindow(c.window, form, screen, start), c.expected) << c.name;
    }

    // No side has room: over the window, clear of its start button.
    const QRect small(0, 0, 800, 600);
    const QRect window(100, 80, 670, 520);
    // Only the two conditions are checked, not an exact position, with the button once at the
    // lower left and once near the right edge.
    for (const QRect& start : {QRect(110, 560, 150, 30), QRect(700, 400, 90, 30)}) {
        const QRect placed(besideWindow(window, form, small, start), form);
        EXPECT_FALSE(placed.intersects(start)) << start.x();
        EXPECT_TRUE(small.contains(placed)) << start.x();
    }
}

} // namespace
