#include "mainwindow/VoipPortBoxes.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using mainwindow::VoipPortBoxes;

namespace {

TEST(VoipPortBoxesTest, TakeDigitsOnlyAndFallBackTo6000) {
    QLineEdit video;
    QLineEdit audio;
    VoipPortBoxes boxes(&video, &audio);
    QTest::keyClicks(&video, QStringLiteral("7a0b0-0"));
    EXPECT_EQ(video.text(), QStringLiteral("7000"));
    QTest::keyClick(&video, Qt::Key_Backspace);
    EXPECT_EQ(video.text(), QStringLiteral("700"));
    QTest::keyClicks(&audio, QStringLiteral("x9"));
    EXPECT_EQ(audio.text(), QStringLiteral("9"));

    struct Case {
        QString typed;
        QString video;
        QString audio;
    };
    const Case cases[] = {
        {QStringLiteral("70000"), QStringLiteral("6000"), QStringLiteral("6001")},
        {QString(), QStringLiteral("6000"), QStringLiteral("6001")},
        {QStringLiteral("0"), QStringLiteral("6000"), QStringLiteral("6001")},
        {QStringLiteral("8080"), QStringLiteral("8080"), QStringLiteral("8081")},
        {QStringLiteral("65535"), QStringLiteral("65535"), QStringLiteral("65536")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        video.setText(c.typed);
        QFocusEvent focusOut(QEvent::FocusOut);
        QCoreApplication::sendEvent(&video, &focusOut);
        EXPECT_EQ(video.text(), c.video);
        EXPECT_EQ(audio.text(), c.audio);
    }
    // Leaving the audio box changes nothing.
    audio.setText(QStringLiteral("12"));
    QFocusEvent focusOut(QEvent::FocusOut);
    QCoreApplication::sendEvent(&audio, &focusOut);
    EXPECT_EQ(audio.text(), QStringLiteral("12"));
}

} // namespace
