/*
 * Checks the dialogs in two ways. The static helpers nameFilters and configure are tested on plain
 * values and on dialogs that are never shown, while openFile, messageBox and inputBox really open
 * their dialogs. Such a call returns only when its dialog is closed, so whenShown has to be called
 * before it: its timer fires inside the dialog's event loop and gives the answer from there.
 */
#include "platform/ui/QtDialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace ui = platform::ui;
using ui::QtDialogs;

namespace {

// Acts on the modal dialog once it is open.
template <typename Dialog> void whenShown(std::function<void(Dialog&)> act) {
    // Has no parent; the timeout handler frees it once the dialog is found.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        // activeModalWidget() is null until a dialog opens, and qobject_cast gives null for that
        // and for other types, so the next try comes 10 ms later.
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            // Stopped before act runs, so an event loop entered from act cannot trigger it again.
            // It is deleted later because its own signal is still being delivered here.
            poll->stop();
            poll->deleteLater();
            act(*dialog);
        }
    });
    poll->start();
}

TEST(QtDialogsTest, NameFiltersFromBarSeparatedPairs) {
    const struct {
        QString filter;
        QStringList filters;
    } cases[] = {
        {"Wave Files (*.wav)|*.wav", {"Wave Files (*.wav) (*.wav)"}},
        {"DataBase Files (h*.mdb)|h*.mdb", {"DataBase Files (h*.mdb) (h*.mdb)"}},
        {"Pictures|*.jpg;*.bmp|All|*.*", {"Pictures (*.jpg *.bmp)", "All (*.*)"}},
        {"Pictures|*.jpg|Dangling", {"Pictures (*.jpg)"}},
        {"", {}},
    };
    // Each pair becomes the description followed by its patterns in brackets, with semicolons
    // turned into spaces. The description is kept whole, so one that already names its pattern
    // shows it twice. A last description without a pattern is dropped.
    for (const auto& c : cases)
        EXPECT_EQ(QtDialogs::nameFilters(c.filter), c.filters) << c.filter.toStdString();
}

TEST(QtDialogsTest, FileDialogSetUpFromTheRequest) {
    // Multiple selection decides the mode, with or without the must-exist flag; must-exist without
    // it gives ExistingFile, and no flags give AnyFile.
    const struct {
        std::int32_t flags;
        QFileDialog::FileMode mode;
    } cases[] = {
        {0, QFileDialog::AnyFile},
        {ui::OpenFileMustExist | ui::OpenHideReadOnly, QFileDialog::ExistingFile},
        {ui::OpenAllowMultiSelect, QFileDialog::ExistingFiles},
        {ui::OpenAllowMultiSelect | ui::OpenFileMustExist, QFileDialog::ExistingFiles},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        ui::OpenFileRequest request;
        request.filter = "Wave Files (*.wav)|*.wav|All|*.*";
        // Counts from 1, so 2 means the second pair, "All".
        request.filterIndex = 2;
        request.initialFolder = dir.path();
        request.title = "Load Wave";
        request.defaultExtension = "wav";
        request.flags = c.flags;
        QFileDialog dialog;
        QtDialogs::configure(dialog, request);
        EXPECT_EQ(dialog.fileMode(), c.mode) << c.flags;
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog.windowTitle(), "Load Wave");
        EXPECT_EQ(dialog.defaultSuffix(), "wav");
        // Both sides go through QDir, so the paths are compared in the same form.
        EXPECT_EQ(dialog.directory().absolutePath(), QDir(dir.path()).absolutePath());
        // The patterns are hidden, so the dialog names its filter by the description.
        EXPECT_EQ(dialog.selectedNameFilter(), "All");
        EXPECT_TRUE(dialog.testOption(QFileDialog::HideNameFilterDetails));
    }
}

TEST(QtDialogsTest, ChosenFileComesBackWithItsFilter) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString chosen = dir.filePath("bell.wav");
    // The request demands an existing file, so an empty one is created before the dialog is asked
    // to accept it.
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    ui::OpenFileRequest request;
    request.filter = "All|*.*|Wave Files (*.wav)|*.wav";
    request.filterIndex = 2;
    request.initialFolder = dir.path();
    request.flags = ui::OpenFileMustExist | ui::OpenReadOnly;
    whenShown<QFileDialog>([&](QFileDialog& dialog) {
        dialog.selectFile(chosen);
        // QFileDialog makes accept() protected, so it is called by name as a slot.
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    QtDialogs dialogs;
    const auto answer = dialogs.openFile(request);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->path, chosen);
    // The request preselected the second pair and nobody changed it in the dialog, so the same
    // number, again counted from 1, comes back.
    EXPECT_EQ(answer->filterIndex, 2);
    EXPECT_EQ(answer->flags, request.flags);

    // The first timer ended with its dialog, so each further call needs its own whenShown.
    whenShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(dialogs.openFile(request));
}

TEST(QtDialogsTest, MessageBoxButtonsIconAndDefault) {
    using Button = QMessageBox::StandardButton;
    // The default is counted through the buttons in the order of the style's name: for YesNoCancel
    // the third is Cancel, for YesNo the second is No. Without a default flag the first button is
    // taken.
    const struct {
        std::int32_t style;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon;
        Button defaultButton;
    } cases[] = {
        {ui::box::OkOnly, Button::Ok, QMessageBox::NoIcon, Button::Ok},
        {ui::box::OkCancel | ui::box::Critical, Button::Ok | Button::Cancel, QMessageBox::Critical,
         Button::Ok},
        {ui::box::YesNo | ui::box::Question | ui::box::DefaultButton2, Button::Yes | Button::No,
         QMessageBox::Question, Button::No},
        {ui::box::YesNoCancel | ui::box::Exclamation | ui::box::DefaultButton3,
         Button::Yes | Button::No | Button::Cancel, QMessageBox::Warning, Button::Cancel},
        {ui::box::AbortRetryIgnore | ui::box::Information,
         Button::Abort | Button::Retry | Button::Ignore, QMessageBox::Information, Button::Abort},
        // A default beyond the buttons falls back to the first.
        {ui::box::RetryCancel | ui::box::DefaultButton3, Button::Retry | Button::Cancel,
         QMessageBox::NoIcon, Button::Retry},
    };
    for (const auto& c : cases) {
        QMessageBox box;
        QtDialogs::configure(box, c.style);
        EXPECT_EQ(box.standardButtons(), c.buttons) << c.style;
        EXPECT_EQ(box.icon(), c.icon) << c.style;
        // defaultButton() returns a pointer to the box's own button, so the expected value is
        // looked up in the same box.
        EXPECT_EQ(box.defaultButton(), box.button(c.defaultButton)) << c.style;
    }
}

TEST(QtDialogsTest, MessageBoxAnswersWithTheButtonCode) {
    QtDialogs dialogs;
    // The click closes the box, and messageBox turns Qt's button value into the matching ui::box
    // code.
    whenShown<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::No)->click(); });
    EXPECT_EQ(dialogs.messageBox(nullptr, "Sure?", ui::box::YesNo, "Pendrix"), ui::box::No);
    whenShown<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); });
    EXPECT_EQ(dialogs.messageBox(nullptr, "Done", ui::box::OkOnly, "Pendrix"), ui::box::Ok);
}

TEST(QtDialogsTest, InputBoxGivesTheTextOrEmptyOnCancel) {
    QtDialogs dialogs;
    whenShown<QInputDialog>([](QInputDialog& box) {
        EXPECT_EQ(box.labelText(), "Camera Name");
        box.setTextValue("Front door");
        box.accept();
    });
    EXPECT_EQ(dialogs.inputBox(nullptr, "Camera Name", "", "old"), "Front door");
    whenShown<QInputDialog>([](QInputDialog& box) {
        // The fourth argument is the text the box starts with. Cancelling does not return it, as
        // the check after the call shows.
        EXPECT_EQ(box.textValue(), "old");
        box.reject();
    });
    EXPECT_EQ(dialogs.inputBox(nullptr, "Camera Name", "", "old"), "");
}

} // namespace
