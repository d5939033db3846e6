/*
 * Checks two form helpers through a recording shell and scripted dialogs. OpenDocument() turns a
 * text into a URL, passes it to the current shell and returns a number for the outcome.
 * ShowOpenFileDialog() packs its many arguments into one request and writes the answer back into
 * the caller's variables, so the tests look at the request on the way in and at DialogArguments on
 * the way out.
 */
#include "mainwindow/FormHelpers.h"
#include "platform/ui/Shell.h"
#include "platform/ui/testing/RecordingShell.h"
#include "platform/ui/testing/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace ui = platform::ui;

namespace {

TEST(OpenDocumentTest, GoesThroughTheShellAndReportsItsResult) {
    ui::RecordingShell shell;
    // The current shell is global and points to a local object here, so it is reset before the
    // test ends. Only EXPECT checks stand in between, because a failing ASSERT would return early
    // and leave the pointer dangling.
    ui::setCurrentShell(&shell);
    // Above 32 means success and 32 or less means failure, as with ShellExecute on Windows.
    EXPECT_GT(mainwindow::OpenDocument("https://help.example.org/tavix.html#MainTabs"), 32);
    shell.result = false;
    EXPECT_LE(mainwindow::OpenDocument("/tmp/some folder"), 32);
    ui::setCurrentShell(nullptr);

    ASSERT_EQ(shell.opened.size(), 2);
    EXPECT_EQ(shell.opened[0], QUrl("https://help.example.org/tavix.html#MainTabs"));
    EXPECT_EQ(shell.opened[1], QUrl::fromLocalFile("/tmp/some folder"));
}

// Several fields are inputs and outputs at once: a test sets them before show() and reads the
// results from the same fields afterwards.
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
        return mainwindow::ShowOpenFileDialog(
            dialogs, fileName, fileTitle, fileMustExist, allowMultiSelect, readOnly, hideReadOnly,
            filter, filterIndex, "/data/tavix", "Load Wave", "wav", nullptr, flags);
    }
};

TEST(ShowOpenFileDialogTest, FlagsFromTheArguments) {
    // Each switch adds its own bit: must exist 4096, multi-select 512, read-only 1 and hide
    // read-only 4, so all four together give 4613.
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
        // The return value is ignored, since only the recorded request matters here.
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
    // The answer picks filter 2, so the filter comes back as just the second description and its
    // pattern with a null character between them. Bit 1 in the answer's flags sets readOnly.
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
    // Asked for as read-only but answered without bit 1: the answer wins and the field turns
    // false.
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
    // Values other than the cleared ones go in so that the clearing can be seen. The filter index
    // becomes -1, not 0.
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
