/*
 * Checks that scripted dialogs hand out their queued answers one per call, with a separate queue
 * for each kind of dialog, and that they fall back to a default once a queue is used up.
 */
#include "platform/ui/testing/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace ui = platform::ui;

namespace {

TEST(ScriptedDialogsTest, AnswersInOrderThenCancels) {
    ui::ScriptedDialogs dialogs;
    dialogs.queueOpenFile(ui::OpenFileAnswer{"/a.wav", 1, 0});
    dialogs.queueMessageBox(ui::box::No);
    dialogs.queueInputBox("Front door");

    ui::OpenFileRequest request;
    request.title = "Load Wave";
    ASSERT_TRUE(dialogs.openFile(request));
    EXPECT_FALSE(dialogs.openFile(request));
    EXPECT_EQ(dialogs.messageBox(nullptr, "Sure?", ui::box::YesNo, "Pendrix"), ui::box::No);
    // The queued No is spent, so this OkOnly box gets Ok by default.
    EXPECT_EQ(dialogs.messageBox(nullptr, "Done", ui::box::OkOnly, "Pendrix"), ui::box::Ok);
    EXPECT_EQ(dialogs.inputBox(nullptr, "Camera Name", "", ""), "Front door");
    EXPECT_EQ(dialogs.inputBox(nullptr, "Unit Code from 1-16", "Change Module Unit Code", ""), "");

    // Calls that found no queued answer are recorded as well, so both requests are listed.
    ASSERT_EQ(dialogs.openFileRequests().size(), 2);
    EXPECT_EQ(dialogs.openFileRequests()[1].title, "Load Wave");
    ASSERT_EQ(dialogs.messageBoxes().size(), 2);
    EXPECT_EQ(dialogs.messageBoxes()[0].prompt, "Sure?");
    EXPECT_EQ(dialogs.messageBoxes()[0].style, ui::box::YesNo);
    ASSERT_EQ(dialogs.inputBoxes().size(), 2);
    EXPECT_EQ(dialogs.inputBoxes()[1].title, "Change Module Unit Code");
}

} // namespace
