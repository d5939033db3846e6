/*
 * Drives the modal capture dialogs without a user and checks what they return when confirmed and
 * when cancelled. A zero timer is set first; the blocking dialog call then runs the event loop in
 * which that timer fires, changes a widget and closes the dialog.
 */
#include "platform/capture/AviFile.h"
#include "platform/capture/CapturePageDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QSlider>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace platform::capture {
namespace {

// Acts on the modal dialog once it is up, then closes it with the given result.
void whenShown(std::function<void(QDialog&)> act, bool accept) {
    // Must be queued before the dialog is opened, because the opening call blocks until the dialog
    // closes.
    QTimer::singleShot(0, [act = std::move(act), accept] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
        accept ? dialog->accept() : dialog->reject();
    });
}

TEST(CaptureDialogsTest, FormatPageReturnsTheChosenIndexUnlessCancelled) {
    QtCapturePageDialogs pages;
    const QStringList formats{"RGB 320 x 240", "RGB 640 x 480", "MJPG 640 x 480"};
    whenShown([](QDialog& d) { d.findChild<QComboBox*>()->setCurrentIndex(2); }, true);
    EXPECT_EQ(pages.chooseFormat(nullptr, "Cam", formats, 0), 2);
    whenShown([](QDialog& d) { d.findChild<QComboBox*>()->setCurrentIndex(1); }, false);
    // Cancelling gives no value at all, neither the index picked in the box nor the current one.
    EXPECT_EQ(pages.chooseFormat(nullptr, "Cam", formats, 0), std::nullopt);
}

TEST(CaptureDialogsTest, ControlsPageReturnsEveryValue) {
    QtCapturePageDialogs pages;
    const std::vector<DeviceControl> controls{{"Brightness", 0, 255, 128},
                                              {"Contrast", -10, 10, 0}};
    // Moves the second slider, Contrast, to 99. Its range ends at 10, so 10 comes back, while the
    // untouched Brightness keeps its 128.
    whenShown([](QDialog& d) { d.findChildren<QSlider*>().at(1)->setValue(99); }, true);
    const auto values = pages.adjustControls(nullptr, "Cam", controls);
    ASSERT_TRUE(values);
    EXPECT_EQ(*values, std::vector<int>({128, 10})); // a slider keeps to its range
    whenShown([](QDialog&) {}, true);
    // A confirmed page without controls returns an empty list, which is distinct from the missing
    // value of a cancelled page.
    EXPECT_EQ(pages.adjustControls(nullptr, "Cam", {}), std::vector<int>());
}

TEST(CaptureDialogsTest, CompressorChoiceFillsTheHandlerWhenConfirmed) {
    QtCompressorDialog dialog;
    CompressOptions options;
    options.handler = HandlerUncompressed;
    whenShown([](QDialog& d) { d.findChild<QComboBox*>()->setCurrentIndex(1); }, true);
    EXPECT_EQ(dialog.choose(nullptr, options), 1);
    EXPECT_EQ(options.handler, HandlerMotionJpeg);
    EXPECT_EQ(options.flags & CompressOptionsValid, CompressOptionsValid);

    CompressOptions kept;
    kept.handler = HandlerUncompressed;
    // The box is changed before the cancel, so the handler staying as it was shows that only a
    // confirmed choice is written back.
    whenShown([](QDialog& d) { d.findChild<QComboBox*>()->setCurrentIndex(1); }, false);
    EXPECT_EQ(dialog.choose(nullptr, kept), 0);
    EXPECT_EQ(kept.handler, HandlerUncompressed);
}

} // namespace
} // namespace platform::capture
