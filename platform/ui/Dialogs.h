#pragma once

#include <QString>
#include <cstdint>
#include <optional>

class QWidget;

namespace platform::ui {

// Flag values of the open-file dialog.
inline constexpr std::int32_t OpenReadOnly = 1;
inline constexpr std::int32_t OpenHideReadOnly = 4;
inline constexpr std::int32_t OpenAllowMultiSelect = 512;
inline constexpr std::int32_t OpenFileMustExist = 4096;

struct OpenFileRequest {
    QWidget* owner = nullptr;
    QString fileName; // initial name, may be empty
    // Pairs of description and pattern separated by "|": "Wave Files (*.wav)|*.wav". A pattern
    // may list several globs separated by ";".
    QString filter;
    std::int32_t filterIndex = 1; // from 1
    QString initialFolder;
    QString title;
    QString defaultExtension; // without the dot
    std::int32_t flags = 0;
};

struct OpenFileAnswer {
    QString path;                 // the chosen file (the first one when several were chosen)
    std::int32_t filterIndex = 1; // from 1
    std::int32_t flags = 0;       // OpenReadOnly set when the file is to be opened read-only
};

// Message box style values (buttons + icon + default button) and answers.
namespace box {
inline constexpr std::int32_t OkOnly = 0;
inline constexpr std::int32_t OkCancel = 1;
inline constexpr std::int32_t AbortRetryIgnore = 2;
inline constexpr std::int32_t YesNoCancel = 3;
inline constexpr std::int32_t YesNo = 4;
inline constexpr std::int32_t RetryCancel = 5;
inline constexpr std::int32_t Critical = 16;
inline constexpr std::int32_t Question = 32;
inline constexpr std::int32_t Exclamation = 48;
inline constexpr std::int32_t Information = 64;
inline constexpr std::int32_t DefaultButton2 = 256;
inline constexpr std::int32_t DefaultButton3 = 512;

inline constexpr std::int32_t Ok = 1;
inline constexpr std::int32_t Cancel = 2;
inline constexpr std::int32_t Abort = 3;
inline constexpr std::int32_t Retry = 4;
inline constexpr std::int32_t Ignore = 5;
inline constexpr std::int32_t Yes = 6;
inline constexpr std::int32_t No = 7;
} // namespace box

// The program's modal dialogs.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Empty when the user cancelled.
    virtual std::optional<OpenFileAnswer> openFile(const OpenFileRequest& request) = 0;
    // Returns the answer code of the button pressed (box::Ok ... box::No).
    virtual std::int32_t messageBox(QWidget* owner, const QString& prompt, std::int32_t style,
                                    const QString& title) = 0;
    // An existing folder the user picks, starting in initialFolder; empty when cancelled.
    virtual std::optional<QString> chooseFolder(QWidget* owner, const QString& title,
                                                const QString& initialFolder) = 0;
    // The text typed; "" when the user cancelled.
    virtual QString inputBox(QWidget* owner, const QString& prompt, const QString& title,
                             const QString& defaultAnswer) = 0;
};

} // namespace platform::ui
