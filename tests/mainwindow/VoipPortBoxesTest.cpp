/*
 * Drives a pair of port boxes through simulated keys, pastes and focus changes, and reads back
 * what the boxes then hold. Characters are filtered while the user types, but the number is judged
 * only when the video box loses focus. That moment also rewrites the audio box from the video
 * port, so data flows from video to audio and not back. The boxes are never shown, so focus events
 * are sent by hand.
 */
#include "mainwindow/VoipPortBoxes.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using mainwindow::VoipPortBoxes;

namespace {

TEST(VoipPortBoxesTest, TakeDigitsOnlyAndFallBackTo6000) {
    QLineEdit video;
    QLineEdit audio;
    // Built after the two line edits it is given, so it is destroyed before them.
    VoipPortBoxes boxes(&video, &audio);
    // The letters and the dash are dropped one key at a time, so 7, 0, 0 and 0 remain and the box
    // reads 7000.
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
        // setText() sends no key events, so it can plant values such as 70000 for the focus-out
        // check to judge. 8080 is kept and gives 8081 for audio, while 70000, 0 and an empty box
        // give 6000 and 6001.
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

// A box that notes the keys that reach it.
class KeyNotingBox : public QLineEdit {
public:
    QList<int> keys;

protected:
    // Event filters run before event(), so a key that a filter swallows is never noted here.
    // Overriding keyPressEvent() would miss Tab, which QWidget::event() uses for moving the focus.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent*>(event)->key();
        return QLineEdit::event(event);
    }
};

// Moving on, leaving, and the clipboard keys reach the box; characters other than digits do
// not, typed or pasted.
TEST(VoipPortBoxesTest, NavigationAndEditingKeysReachTheBox) {
    KeyNotingBox video;
    KeyNotingBox audio;
    VoipPortBoxes boxes(&video, &audio);
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool reaches;
    } cases[] = {
        {"Tab", Qt::Key_Tab, Qt::NoModifier, true},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, true},
        {"Enter", Qt::Key_Return, Qt::NoModifier, true},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, true},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, true},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, true},
        {"Ctrl+X", Qt::Key_X, Qt::ControlModifier, true},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, true},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, true},
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, true},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, true},
        {"Left", Qt::Key_Left, Qt::NoModifier, true},
        {"digit", Qt::Key_5, Qt::NoModifier, true},
        {"letter", Qt::Key_A, Qt::NoModifier, false},
        {"space", Qt::Key_Space, Qt::NoModifier, false},
    };
    for (QLineEdit* box : {static_cast<QLineEdit*>(&video), static_cast<QLineEdit*>(&audio)}) {
        auto& noted = static_cast<KeyNotingBox*>(box)->keys;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Key_A occurs twice in the table. Without clearing, the one noted for Ctrl+A would
            // still be there when the plain letter is checked.
            noted.clear();
            QTest::keyClick(box, c.key, c.modifiers);
            // Looks for the key among those noted, because a click with modifiers can also deliver
            // the press of the modifier key itself.
            EXPECT_EQ(noted.contains(c.key), c.reaches);
        }
    }

    // paste() sends no key presses, so this covers a separate route into the box. A paste is taken
    // whole or refused whole: "0a" leaves 60 rather than 600, and "00" then gives 6000.
    video.setText(QStringLiteral("60"));
    video.setCursorPosition(2);
    QApplication::clipboard()->setText(QStringLiteral("0a"));
    video.paste();
    EXPECT_EQ(video.text(), QStringLiteral("60"));
    QApplication::clipboard()->setText(QStringLiteral("00"));
    video.paste();
    EXPECT_EQ(video.text(), QStringLiteral("6000"));
}

} // namespace
