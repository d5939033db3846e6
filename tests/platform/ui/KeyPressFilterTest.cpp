/*
 * Types into a line edit that has a key press filter installed and checks what ends up in the box.
 * The fixture's handler first records the code it is given, then runs the test's onKey_, which may
 * change the code through its reference, set it to 0 or throw. A test that needs such a reaction
 * sets onKey_ before it types.
 */
#include "platform/ui/KeyPressFilter.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class KeyPressFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ui::installKeyPressFilter(&box_, [this](std::int16_t& key) {
            // Recorded before onKey_ runs, so handed_ keeps the code as it arrived even if onKey_
            // changes it or throws.
            handed_.push_back(key);
            if (onKey_)
                onKey_(key);
        });
    }

    QLineEdit box_;
    std::vector<std::int16_t> handed_;
    std::function<void(std::int16_t&)> onKey_;
};

TEST_F(KeyPressFilterTest, TypedCharactersAreHandedAndZeroDropsThem) {
    onKey_ = [](std::int16_t& key) {
        if (key != 8 && (key < '0' || key > '9'))
            key = 0;
    };
    QTest::keyClicks(&box_, "a1-2.");
    EXPECT_EQ(box_.text(), "12");
    EXPECT_EQ(handed_, (std::vector<std::int16_t>{'a', '1', '-', '2', '.'}));

    // Backspace does reach the handler, as code 8, and the lambda lets it through.
    QTest::keyClick(&box_, Qt::Key_Backspace);
    EXPECT_EQ(box_.text(), "1");
    EXPECT_EQ(handed_.back(), 8);
}

TEST_F(KeyPressFilterTest, EditingKeysAndShortcutsPassUnseen) {
    box_.setText("123");
    box_.setCursorPosition(3);
    QTest::keyClick(&box_, Qt::Key_Left);
    // Left has moved the cursor from 3 to 2, so Delete finds the '3' after it.
    QTest::keyClick(&box_, Qt::Key_Delete);
    EXPECT_EQ(box_.text(), "12");
    QTest::keyClick(&box_, Qt::Key_Home);
    EXPECT_EQ(box_.cursorPosition(), 0);
    QTest::keyClick(&box_, Qt::Key_End);
    QTest::keyClick(&box_, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box_.selectedText(), "12");
    QTest::keyClick(&box_, Qt::Key_Return);
    QTest::keyClick(&box_, Qt::Key_Escape);
    QTest::keyClick(&box_, Qt::Key_Tab);
    EXPECT_TRUE(handed_.empty());
}

TEST_F(KeyPressFilterTest, ChangedCodeTypesThatCharacter) {
    onKey_ = [](std::int16_t& key) {
        if (key >= 'a' && key <= 'z')
            key = static_cast<std::int16_t>(key - 'a' + 'A');
    };
    QTest::keyClicks(&box_, "ab1");
    EXPECT_EQ(box_.text(), "AB1");
}

TEST_F(KeyPressFilterTest, FailingHandlerDropsTheKey) {
    onKey_ = [](std::int16_t& key) {
        if (key == 'x')
            throw std::runtime_error("broken");
    };
    QTest::keyClicks(&box_, "axb");
    EXPECT_EQ(box_.text(), "ab");
}

} // namespace
