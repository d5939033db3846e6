#pragma once

#include "platform/ui/Dialogs.h"

#include <QList>
#include <deque>

namespace platform::ui {

// Dialogs for tests: answers are queued in advance and every request is recorded. Without a
// queued answer an open-file or folder dialog is cancelled, a message box answers box::Ok and an
// input box "".
class ScriptedDialogs : public Dialogs {
public:
    // Holds the raw style sum, so a test can check buttons, icon and default button together.
    struct MessageBoxCall {
        QString prompt;
        std::int32_t style = 0;
        QString title;
    };
    struct FolderCall {
        QString title;
        QString initialFolder;
    };
    struct InputBoxCall {
        QString prompt;
        QString title;
        QString defaultAnswer;
    };

    // Pass an empty optional to script a cancel in between real answers; leaving the queue empty
    // cancels too.
    void queueOpenFile(std::optional<OpenFileAnswer> answer) {
        openFileAnswers_.push_back(std::move(answer));
    }
    void queueFolder(std::optional<QString> answer) { folderAnswers_.push_back(std::move(answer)); }
    // The code is not checked against the style of the later call, so it should name a button that
    // style offers.
    void queueMessageBox(std::int32_t answer) { messageBoxAnswers_.push_back(answer); }
    // A cancel is queued as "", the same result an empty queue gives.
    void queueInputBox(QString answer) { inputBoxAnswers_.push_back(std::move(answer)); }

    std::optional<OpenFileAnswer> openFile(const OpenFileRequest& request) override;
    std::int32_t messageBox(QWidget* owner, const QString& prompt, std::int32_t style,
                            const QString& title) override;
    std::optional<QString> chooseFolder(QWidget* owner, const QString& title,
                                        const QString& initialFolder) override;
    QString inputBox(QWidget* owner, const QString& prompt, const QString& title,
                     const QString& defaultAnswer) override;

    // Calls appear oldest first, including those that got a default answer. The reference shows
    // the live list, so later calls appear in it too.
    const QList<OpenFileRequest>& openFileRequests() const { return openFileRequests_; }
    const QList<MessageBoxCall>& messageBoxes() const { return messageBoxes_; }
    const QList<FolderCall>& folderRequests() const { return folderRequests_; }
    const QList<InputBoxCall>& inputBoxes() const { return inputBoxes_; }

private:
    // Answers enter at the back and leave at the front, so they are given in the order queued.
    std::deque<std::optional<OpenFileAnswer>> openFileAnswers_;
    std::deque<std::optional<QString>> folderAnswers_;
    std::deque<std::int32_t> messageBoxAnswers_;
    std::deque<QString> inputBoxAnswers_;
    QList<OpenFileRequest> openFileRequests_;
    QList<MessageBoxCall> messageBoxes_;
    QList<FolderCall> folderRequests_;
    QList<InputBoxCall> inputBoxes_;
};

} // namespace platform::ui
