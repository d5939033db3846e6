#include "mainwindow/PictureButton.h"

#include <QApplication>
#include <QImage>
#include <QStyle>
#include <QStyleFactory>
#include <gtest/gtest.h>
#include <memory>

using namespace mainwindow;

namespace {

// A disabled picture button paints greyed under every style the desktop may give the program;
// the side bar and the banner are disabled while detecting.
TEST(PictureButton, DisabledButtonPaintsGreyedUnderEveryStyle) {
    for (const QString& name : QStyleFactory::keys()) {
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<QStyle> style(QStyleFactory::create(name));
        ASSERT_NE(style, nullptr);
        for (auto place : {PictureButton::CaptionPlace::Beside, PictureButton::CaptionPlace::Below,
                           PictureButton::CaptionPlace::Hidden}) {
            PictureButton button(QStringLiteral("Startd"), QStringLiteral("Start Detect Now"),
                                 {24, 24}, place);
            button.setStyle(style.get());
            button.resize(button.sizeHint());
            const QImage enabled = button.grab().toImage();
            button.setEnabled(false);
            const QImage disabled = button.grab().toImage();
            EXPECT_FALSE(disabled.isNull());
            EXPECT_NE(disabled, enabled);
            button.setStyle(nullptr);
        }
    }
}

} // namespace
