/*
 * Plays back prepared dialog answers without showing anything. Each call first records its
 * arguments, then takes the oldest answer from the queue for its kind of dialog, or a fixed
 * default when that queue is empty. The queues are independent, so order matters only within one
 * kind.
 */
#include "platform/ui/testing/ScriptedDialogs.h"

namespace platform::ui {

std::optional<OpenFileAnswer> ScriptedDialogs::openFile(const OpenFileRequest& request) {
    openFileRequests_.append(request);
    if (openFileAnswers_.empty())
        return std::nullopt;
    // Moved out first, because pop_front destroys the element. A queued empty optional acts as a
    // cancel.
    std::optional<OpenFileAnswer> answer = std::move(openFileAnswers_.front());
    openFileAnswers_.pop_front();
    return answer;
}

// The owner widget is ignored and not recorded.
std::optional<QString> ScriptedDialogs::chooseFolder(QWidget*, const QString& title,
                                                     const QString& initialFolder) {
    folderRequests_.append({title, initialFolder});
    if (folderAnswers_.empty())
        return std::nullopt;
    std::optional<QString> answer = std::move(folderAnswers_.front());
    folderAnswers_.pop_front();
    return answer;
}

std::int32_t ScriptedDialogs::messageBox(QWidget*, const QString& prompt, std::int32_t style,
                                         const QString& title) {
    messageBoxes_.append({prompt, style, title});
    // Ok is the default whatever the style, even for YesNo, which has no such button.
    if (messageBoxAnswers_.empty())
        return box::Ok;
    const std::int32_t answer = messageBoxAnswers_.front();
    messageBoxAnswers_.pop_front();
    return answer;
}

QString ScriptedDialogs::inputBox(QWidget*, const QString& prompt, const QString& title,
                                  const QString& defaultAnswer) {
    inputBoxes_.append({prompt, title, defaultAnswer});
    if (inputBoxAnswers_.empty())
        return QString();
    QString answer = std::move(inputBoxAnswers_.front());
    inputBoxAnswers_.pop_front();
    return answer;
}

} // namespace platform::ui
