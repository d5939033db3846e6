/*
 * Asks mainwindow::picture for each listed name and checks the size and content of the pixmap
 * returned. An unknown name must give a null pixmap. The lamp pictures are also checked for colour
 * at their centre, since that is where their state shows.
 */
#include "mainwindow/Pictures.h"

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// A pixmap can have the right size and still be fully transparent, so this looks for one pixel
// with some opacity. An empty image gives false.
bool anyPixelShows(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 0)
                return true;
    return false;
}

TEST(PicturesTest, EveryNameDrawsAtTheAskedSize) {
    struct Case {
        const char* name;
        QSize size;
    };
    const QSize side(32, 32), start(48, 48), lamp(24, 24), window(16, 16), command(24, 24),
        corner(15, 15);
    const Case cases[] = {
        {"Indicator", side},    {"CountDown", side},      {"Login", side},
        {"VoicePhone", side},   {"Sensor", side},         {"Audio", side},
        {"About", side},        {"Remote", side},         {"Wizard", side},
        {"Startd", start},      {"Stopd", start},         {"WON", lamp},
        {"WOFF", lamp},         {"WREC", lamp},           {"Exit", window},
        {"Min", window},        {"WebHelp", window},      {"Panel", command},
        {"ViewLog", command},   {"ConfigModem", command}, {"Camera", command},
        {"Folder", command},    {"leftup", corner},       {"rightup", corner},
        {"rightdown", corner},  {"leftdown", corner},     {"upperPic", {200, 15}},
        {"DownPic", {200, 15}}, {"leftpic", {15, 120}},   {"rightPic", {15, 120}},
        {"Banner", {320, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPixmap pixmap = mainwindow::picture(c.name, c.size);
        ASSERT_FALSE(pixmap.isNull());
        // The device-independent size is the pixel size divided by the device pixel ratio, so the
        // comparison also holds on a high-density screen.
        EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), c.size);
        EXPECT_TRUE(anyPixelShows(pixmap.toImage()));
    }
}

TEST(PicturesTest, AnUnknownNameGivesNoPicture) {
    EXPECT_TRUE(mainwindow::picture("NoSuchPicture", {32, 32}).isNull());
}

TEST(PicturesTest, LampsShowTheirStateAtTheCentre) {
    struct Case {
        const char* name;
        bool lit;
        int hue; // of the lit colour
    };
    const Case cases[] = {{"WON", true, 130}, {"WREC", true, 0}, {"WOFF", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = mainwindow::picture(c.name, {24, 24}).toImage();
        const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2).toHsv();
        EXPECT_EQ(centre.alpha(), 255);
        if (c.lit) {
            // Hue is an angle, so the shorter way round counts: 350 against 0 differs by 350
            // directly but by 10 across the zero point, and passes.
            const int hueOff = std::abs(centre.hue() - c.hue);
            EXPECT_LT(std::min(hueOff, 360 - hueOff), 30);
            // Qt reports hue -1 for a grey, which would pass as nearly red. Demanding saturation
            // rules that out.
            EXPECT_GT(centre.saturation(), 100);
            EXPECT_GT(centre.value(), 150);
        } else {
            // An unlit lamp has no hue to check, only a brightness in the lower half of 0 to 255.
            EXPECT_LT(centre.value(), 128);
        }
    }
}

} // namespace
