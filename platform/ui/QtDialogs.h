/*
 * Declares the Qt version of the modal dialogs, with the setup steps split off as static
 * functions. These can be run on a dialog that is never shown, so the settings can be examined
 * without a user.
 */
#pragma once

#include "platform/ui/Dialogs.h"

#include <QStringList>

// Forward declarations suffice, as both types are used only by reference here.
class QFileDialog;
class QMessageBox;

namespace platform::ui {

class QtDialogs : public Dialogs {
public:
    std::optional<OpenFileAnswer> openFile(const OpenFileRequest& request) override;
    std::int32_t messageBox(QWidget* owner, const QString& prompt, std::int32_t style,
                            const QString& title) override;
    std::optional<QString> chooseFolder(QWidget* owner, const QString& title,
                                        const QString& initialFolder) override;
    QString inputBox(QWidget* owner, const QString& prompt, const QString& title,
                     const QString& defaultAnswer) override;

    // The dialogs as they are set up before they are shown.
    static QStringList nameFilters(const QString& filter);
    // Changes only the dialog passed in; showing it stays with the caller.
    static void configure(QFileDialog& dialog, const OpenFileRequest& request);
    static void configure(QMessageBox& box, std::int32_t style);
};

} // namespace platform::ui
