#include "mainwindow/PortBox.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using mainwindow::PortBox;

namespace {

// What leaving a port box does with what it holds, in the order typed: a port in the range is
// kept and becomes the one to go back to; anything else puts that one back and says why.
TEST(PortBoxTest, LeavingKeepsAPortOrPutsBackThePreviousOne) {
    QLineEdit box;
    QStringList told;
    PortBox port(&box, 1, 65535, QStringLiteral("25"), [&](const QString& why) { told << why; });
    QTest::keyClicks(&box, QStringLiteral("7a0b0-0 "));
    EXPECT_EQ(box.text(), QStringLiteral("7000"));
    QTest::keyClicks(&box, QStringLiteral("12"));
    EXPECT_EQ(box.text(), QStringLiteral("70001")) << "five digits at most";

    struct Case {
        QString typed;
        QString kept;
        bool told;
    };
    const Case cases[] = {
        {QStringLiteral("70001"), QStringLiteral("25"), true}, // no port held yet: the default
        {QStringLiteral("8080"), QStringLiteral("8080"), false},
        {QStringLiteral("99999"), QStringLiteral("8080"), true},
        {QString(), QStringLiteral("8080"), true},
        {QStringLiteral("0"), QStringLiteral("8080"), true},
        {QStringLiteral("65535"), QStringLiteral("65535"), false},
        {QStringLiteral("1"), QStringLiteral("1"), false},
        {QStringLiteral("65536"), QStringLiteral("1"), true},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        told.clear();
        if (!first) {
            box.clear();
            QTest::keyClicks(&box, c.typed);
        }
        first = false;
        QFocusEvent focusOut(QEvent::FocusOut);
        QCoreApplication::sendEvent(&box, &focusOut);
        EXPECT_EQ(box.text(), c.kept);
        ASSERT_EQ(told.size(), c.told ? 1 : 0);
        if (c.told) {
            EXPECT_EQ(told[0],
                      QStringLiteral("Ports are 1-65535: ") + c.kept + QStringLiteral(" kept"))
                << told[0].toStdString();
        }
    }

    // What the program puts in the box is the port to go back to.
    box.setText(QStringLiteral("2121"));
    box.clear();
    QTest::keyClicks(&box, QStringLiteral("0"));
    port.apply();
    EXPECT_EQ(box.text(), QStringLiteral("2121"));
}

// A box that notes the keys that reach it.
class KeyNotingBox : public QLineEdit {
public:
    QList<int> keys;

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent*>(event)->key();
        return QLineEdit::event(event);
    }
};

// Moving on, leaving, and the clipboard keys reach the box; characters other than digits do
// not, typed or pasted.
TEST(PortBoxTest, NavigationAndEditingKeysReachTheBox) {
    KeyNotingBox video;
    KeyNotingBox audio;
    PortBox videoPort(&video, 1, 65534, QStringLiteral("6000"), nullptr);
    PortBox audioPort(&audio, 1, 65535, QStringLiteral("6001"), nullptr);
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
            noted.clear();
            QTest::keyClick(box, c.key, c.modifiers);
            EXPECT_EQ(noted.contains(c.key), c.reaches);
        }
    }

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
