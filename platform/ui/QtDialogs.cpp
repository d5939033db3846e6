/*
 * Implements the modal dialogs with Qt's own, translating numeric flags and styles into Qt
 * settings and the outcome back into codes. Each openFile and messageBox call builds a dialog on
 * the stack, passes it through the matching configure overload, runs it and maps the result. The
 * helpers for filters and buttons serve both directions, so what was shown and what is reported
 * rest on the same lists. No state is kept between calls.
 */
#include "platform/ui/QtDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

namespace platform::ui {

namespace {
// A style is a sum of three independent fields. YesNo + Question + DefaultButton2 is 4 + 32 + 256
// = 292, and the masks recover 4, 32 and 256 from it.
constexpr std::int32_t ButtonsMask = 0x7;
constexpr std::int32_t IconMask = 0x70;
constexpr std::int32_t DefaultButtonMask = 0x300;

struct ButtonCode {
    QMessageBox::StandardButton button;
    std::int32_t code;
};

// The order of each list matters: the default button is picked by position, and messageBox falls
// back on the last entry. Unknown button values give a lone Ok.
QList<ButtonCode> buttonsFor(std::int32_t style) {
    switch (style & ButtonsMask) {
    case box::OkCancel:
        return {{QMessageBox::Ok, box::Ok}, {QMessageBox::Cancel, box::Cancel}};
    case box::AbortRetryIgnore:
        return {{QMessageBox::Abort, box::Abort},
                {QMessageBox::Retry, box::Retry},
                {QMessageBox::Ignore, box::Ignore}};
    case box::YesNoCancel:
        return {{QMessageBox::Yes, box::Yes},
                {QMessageBox::No, box::No},
                {QMessageBox::Cancel, box::Cancel}};
    case box::YesNo:
        return {{QMessageBox::Yes, box::Yes}, {QMessageBox::No, box::No}};
    case box::RetryCancel:
        return {{QMessageBox::Retry, box::Retry}, {QMessageBox::Cancel, box::Cancel}};
    default:
        return {{QMessageBox::Ok, box::Ok}};
    }
}

QMessageBox::Icon iconFor(std::int32_t style) {
    switch (style & IconMask) {
    case box::Critical:
        return QMessageBox::Critical;
    case box::Question:
        return QMessageBox::Question;
    case box::Exclamation:
        return QMessageBox::Warning;
    case box::Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}
// The dialog names the chosen filter by its description alone while the patterns are hidden.
std::int32_t chosenFilterIndex(const QString& filter, const QString& selected) {
    const QStringList full = QtDialogs::nameFilters(filter);
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Filter i was built from parts 2i and 2i + 1, so its description is at 2i. Both the full and
    // the description-only form are accepted. The description is simplified before comparing, so
    // extra blanks in it don't prevent a match.
    for (qsizetype i = 0; i < full.size(); ++i) {
        if (selected == full.at(i) || selected == parts.at(2 * i).simplified())
            return static_cast<std::int32_t>(i) + 1;
    }
    // With no match, including an empty filter list, the first index is reported.
    return 1;
}
} // namespace

QStringList QtDialogs::nameFilters(const QString& filter) {
    QStringList filters;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Stepping by pairs ignores a trailing description without a pattern. An empty filter splits
    // into one empty part and so yields no filters.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // "Sound|*.wav;*.mp3" becomes "Sound (*.wav *.mp3)", since Qt separates globs by blanks.
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // The patterns go last in brackets, where the dialog reads them; they are hidden so the
        // description shows as given.
        filters.append(parts.at(i) + QStringLiteral(" (") + patterns.simplified() +
                       QLatin1Char(')'));
    }
    return filters;
}

void QtDialogs::configure(QFileDialog& dialog, const OpenFileRequest& request) {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Multiple selection is tested first and wins when both flags are set; ExistingFiles also
    // demands that the files exist. AnyFile accepts a name that does not exist yet.
    if (request.flags & OpenAllowMultiSelect)
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else if (request.flags & OpenFileMustExist)
        dialog.setFileMode(QFileDialog::ExistingFile);
    else
        dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setWindowTitle(request.title.isEmpty() ? QStringLiteral("Open") : request.title);
    dialog.setDefaultSuffix(request.defaultExtension);
    // The folder is set before the file name is selected, so that a bare name refers to this
    // folder.
    if (!request.initialFolder.isEmpty())
        dialog.setDirectory(request.initialFolder);
    const QStringList filters = nameFilters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // Converts the index from 1-based to 0-based. With three filters, 3 selects at(2), while 0
        // or 4 falls back to at(0).
        const qsizetype chosen = request.filterIndex >= 1 && request.filterIndex <= filters.size()
                                     ? request.filterIndex - 1
                                     : 0;
        dialog.selectNameFilter(filters.at(chosen));
    }
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
}

std::optional<OpenFileAnswer> QtDialogs::openFile(const OpenFileRequest& request) {
    QFileDialog dialog(request.owner);
    configure(dialog, request);
    // The second test protects constFirst, which needs a non-empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    OpenFileAnswer answer;
    answer.path = dialog.selectedFiles().constFirst();
    answer.filterIndex = chosenFilterIndex(request.filter, dialog.selectedNameFilter());
    // The dialog has no read-only box: the read-only choice comes back as it was asked for.
    answer.flags = request.flags;
    return answer;
}

std::optional<QString> QtDialogs::chooseFolder(QWidget* owner, const QString& title,
                                               const QString& initialFolder) {
    const QString folder = QFileDialog::getExistingDirectory(owner, title, initialFolder);
    // Qt reports a cancelled folder dialog as an empty string, which becomes an empty optional
    // here.
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

void QtDialogs::configure(QMessageBox& box, std::int32_t style) {
    box.setIcon(iconFor(style));
    const QList<ButtonCode> buttons = buttonsFor(style);
    // The set loses the list's order, so the default button below is taken from the list.
    QMessageBox::StandardButtons set;
    for (const ButtonCode& entry : buttons)
        set |= entry.button;
    box.setStandardButtons(set);
    // The shift turns 0, 256 and 512 into positions 0, 1 and 2. DefaultButton3 with YesNo gives 2,
    // beyond its two buttons, so the first one, Yes, becomes the default.
    const qsizetype defaultIndex = (style & DefaultButtonMask) >> 8;
    box.setDefaultButton(buttons.at(defaultIndex < buttons.size() ? defaultIndex : 0).button);
}

std::int32_t QtDialogs::messageBox(QWidget* owner, const QString& prompt, std::int32_t style,
                                   const QString& title) {
    QMessageBox box(owner);
    box.setWindowTitle(title);
    box.setText(prompt);
    configure(box, style);
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    // Rebuilt from the same style that configure used, so the entries are exactly the buttons
    // shown.
    const QList<ButtonCode> buttons = buttonsFor(style);
    for (const ButtonCode& entry : buttons) {
        if (entry.button == pressed)
            return entry.code;
    }
    // Closing the box without a button counts as its cancel button, or its only button.
    for (const ButtonCode& entry : buttons) {
        if (entry.code == box::Cancel)
            return entry.code;
    }
    // Reached only when the style has no cancel button: the result is Ok for a lone button, No for
    // YesNo and Ignore for AbortRetryIgnore.
    return buttons.constLast().code;
}

QString QtDialogs::inputBox(QWidget* owner, const QString& prompt, const QString& title,
                            const QString& defaultAnswer) {
    bool accepted = false;
    const QString answer =
        QInputDialog::getText(owner, title, prompt, QLineEdit::Normal, defaultAnswer, &accepted);
    // The flag decides, not the text: a cancelled dialog gives "" even if text was typed. Callers
    // cannot tell that from an empty answer that was accepted.
    return accepted ? answer : QString();
}

} // namespace platform::ui
