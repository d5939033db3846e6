#include "engine/SharedHelpers.h"
#include "common/RuntimeError.h"
#include "platform/ui/Shell.h"
#include "platform/ui/testing/RecordingShell.h"
#include "platform/ui/testing/ScriptedDialogs.h"

#include <QDir>
#include <gtest/gtest.h>

namespace ui = platform::ui;

namespace {

TEST(DigitKeyFilterTest, OnlyDigitsAndBackspacePass) {
    const struct {
        std::int16_t key;
        bool passes;
    } cases[] = {{8, true},    {'0', true},  {'5', true},   {'9', true},  {'/', false},
                 {':', false}, {'-', false}, {'.', false},  {'a', false}, {'Z', false},
                 {' ', false}, {13, false},  {27, false},   {9, false},   {127, false},
                 {0, false},   {-1, false},  {0x660, false}};
    for (const auto& c : cases) {
        std::int16_t key = c.key;
        engine::DigitKeyFilter(key);
        EXPECT_EQ(key, c.passes ? c.key : 0) << c.key;
    }
}

TEST(CheckNumberTextTest, ValueInRangeKeepsTheTextElseTheDefault) {
    const struct {
        QString text;
        std::int32_t minimum, maximum, fallback;
        QString result;
        QString textAfter;
    } cases[] = {
        {"", 1, 99, 16, "16", ""},
        {"150", 1, 99, 16, "16", "150"},
        {"99", 1, 99, 16, "99", "99"},
        {"1", 1, 99, 16, "1", "1"},
        {"0", 1, 99, 16, "16", "0"},
        {"100", 1, 99, 16, "16", "100"},
        {"abc", 1, 99, 16, "16", "abc"},
        {"12a", 1, 99, 16, "16", "12a"},
        {" 42 ", 1, 99, 16, " 42 ", " 42 "},
        {"007", 1, 99, 16, "007", "007"},
        {"-5", -10, 10, 3, "-5", "-5"},
        // Halves go to the even neighbour: 0.5 is 0, 1.5 is 2.
        {"0.5", 1, 99, 16, "16", "0.5"},
        {"1.5", 2, 99, 16, "1.5", "1.5"},
        // Long texts are judged whole, though the caller's text is cut to 8 characters.
        {"123456789", 1, 99, 16, "16", "12345678"},
        {"000000065536", 1, 65535, 80, "80", "00000006"},
        {"000000065535", 1, 65535, 80, "000000065535", "00000006"},
        {"abcdefghij", 1, 99, 16, "16", "abcdefgh"},
    };
    for (const auto& c : cases) {
        QString text = c.text;
        EXPECT_EQ(engine::CheckNumberText(text, c.minimum, c.maximum, c.fallback).toStdString(),
                  c.result.toStdString())
            << c.text.toStdString();
        EXPECT_EQ(text.toStdString(), c.textAfter.toStdString()) << c.text.toStdString();
    }
}

TEST(CheckNumberTextTest, NumberBeyond32BitsRaises) {
    QString text = "99999999999";
    try {
        engine::CheckNumberText(text, 1, 99, 16);
        FAIL() << "no error raised";
    } catch (const common::RuntimeError& error) {
        EXPECT_EQ(error.number(), common::ErrOverflow);
    }
}

TEST(OpenDocumentTest, GoesThroughTheShellAndReportsItsResult) {
    ui::RecordingShell shell;
    ui::setCurrentShell(&shell);
    EXPECT_GT(engine::OpenDocument("https://help.example.org/tavix.html#MainTabs"), 32);
    shell.result = false;
    EXPECT_LE(engine::OpenDocument("/tmp/some folder"), 32);
    ui::setCurrentShell(nullptr);

    ASSERT_EQ(shell.opened.size(), 2);
    EXPECT_EQ(shell.opened[0], QUrl("https://help.example.org/tavix.html#MainTabs"));
    EXPECT_EQ(shell.opened[1], QUrl::fromLocalFile("/tmp/some folder"));
}

struct DialogArguments {
    QString fileName;
    QString fileTitle = "title in";
    bool fileMustExist = false;
    bool allowMultiSelect = false;
    bool readOnly = false;
    bool hideReadOnly = false;
    QString filter = "Wave Files (*.wav)|*.wav";
    std::int32_t filterIndex = 1;
    std::int32_t flags = 0;

    bool show(ui::Dialogs& dialogs) {
        return engine::ShowOpenFileDialog(
            dialogs, fileName, fileTitle, fileMustExist, allowMultiSelect, readOnly, hideReadOnly,
            filter, filterIndex, "/data/tavix", "Load Wave", "wav", nullptr, flags);
    }
};

TEST(ShowOpenFileDialogTest, FlagsFromTheArguments) {
    const struct {
        bool mustExist, multi, readOnly, hide;
        std::int32_t extra;
        std::int32_t flags;
    } cases[] = {
        {false, false, false, false, 0, 0},
        {true, false, false, true, 0, 4096 + 4},
        {false, true, false, false, 0, 512},
        {false, false, true, false, 0, 1},
        {true, true, true, true, 0, 4096 + 512 + 1 + 4},
        // Hook and template bits are never passed on; other extra flags are.
        {false, false, false, false, 32 | 64 | 2048, 2048},
        {false, false, false, false, 32, 0},
    };
    for (const auto& c : cases) {
        ui::ScriptedDialogs dialogs;
        DialogArguments arguments;
        arguments.fileMustExist = c.mustExist;
        arguments.allowMultiSelect = c.multi;
        arguments.readOnly = c.readOnly;
        arguments.hideReadOnly = c.hide;
        arguments.flags = c.extra;
        arguments.show(dialogs);
        ASSERT_EQ(dialogs.openFileRequests().size(), 1);
        EXPECT_EQ(dialogs.openFileRequests()[0].flags, c.flags) << c.extra;
    }
}

TEST(ShowOpenFileDialogTest, RequestCarriesTheArguments) {
    ui::ScriptedDialogs dialogs;
    DialogArguments arguments;
    arguments.fileName = "alarm.wav";
    arguments.filter = "Sounds: wave|*.wav|All|*.*";
    arguments.filterIndex = 2;
    arguments.show(dialogs);
    ASSERT_EQ(dialogs.openFileRequests().size(), 1);
    const ui::OpenFileRequest& request = dialogs.openFileRequests()[0];
    EXPECT_EQ(request.fileName, "alarm.wav");
    // A colon separates like a bar.
    EXPECT_EQ(request.filter, "Sounds| wave|*.wav|All|*.*");
    EXPECT_EQ(request.filterIndex, 2);
    EXPECT_EQ(request.initialFolder, "/data/tavix");
    EXPECT_EQ(request.title, "Load Wave");
    EXPECT_EQ(request.defaultExtension, "wav");
    EXPECT_EQ(request.owner, nullptr);
}

TEST(ShowOpenFileDialogTest, ChosenFileAndPair) {
    ui::ScriptedDialogs dialogs;
    dialogs.queueOpenFile(ui::OpenFileAnswer{"/data/tavix/sounds/bell.wav", 2, 1 | 4096});
    DialogArguments arguments;
    arguments.filter = "Wave Files (*.wav)|*.wav|DataBase Files (h*.mdb)|h*.mdb";
    ASSERT_TRUE(arguments.show(dialogs));
    EXPECT_EQ(arguments.fileName, "/data/tavix/sounds/bell.wav");
    EXPECT_EQ(arguments.fileTitle, "bell.wav");
    EXPECT_EQ(arguments.filter, QString("DataBase Files (h*.mdb)") + QChar(0) + "h*.mdb");
    EXPECT_EQ(arguments.filterIndex, 2);
    EXPECT_EQ(arguments.flags, 1 | 4096);
    EXPECT_TRUE(arguments.readOnly);

    dialogs.queueOpenFile(ui::OpenFileAnswer{"/x/a.wav", 1, 4096});
    DialogArguments plain;
    plain.readOnly = true;
    ASSERT_TRUE(plain.show(dialogs));
    EXPECT_EQ(plain.filter, QString("Wave Files (*.wav)") + QChar(0) + "*.wav");
    EXPECT_FALSE(plain.readOnly);
}

TEST(ShowOpenFileDialogTest, CancelClearsTheOutputs) {
    ui::ScriptedDialogs dialogs;
    dialogs.queueOpenFile(std::nullopt);
    DialogArguments arguments;
    arguments.fileName = "alarm.wav";
    arguments.flags = 2048;
    arguments.readOnly = true;
    EXPECT_FALSE(arguments.show(dialogs));
    EXPECT_EQ(arguments.fileName, "");
    EXPECT_EQ(arguments.fileTitle, "");
    EXPECT_EQ(arguments.filter, "");
    EXPECT_EQ(arguments.flags, 0);
    EXPECT_EQ(arguments.filterIndex, -1);
}

} // namespace
