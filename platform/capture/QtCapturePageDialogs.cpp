/*
 * Shows the modal dialogs for a capture device: one picks an output size, the other sets its
 * controls with sliders. Both block in exec() and return the choice only after OK; Cancel or
 * closing gives nullopt.
 */
#include "platform/capture/CapturePageDialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace platform::capture {

namespace {

// The dialog owns the button box. Both signals end exec(), and its result tells OK from Cancel.
QDialogButtonBox* addButtons(QDialog& dialog, QVBoxLayout* layout) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return buttons;
}

} // namespace

std::optional<int> QtCapturePageDialogs::chooseFormat(QWidget* owner, const QString& device,
                                                      const QStringList& formats, int current) {
    // The dialog lives on the stack and deletes its child widgets, so results are read before
    // returning.
    QDialog dialog(owner);
    dialog.setWindowTitle(device);
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    auto* list = new QComboBox(&dialog);
    list->addItems(formats);
    list->setCurrentIndex(current);
    form->addRow(QStringLiteral("Output Size"), list);
    layout->addLayout(form);
    addButtons(dialog, layout);
    // The index is -1 when the list is empty or current was out of range and nothing was picked,
    // so OK then counts as no choice.
    if (dialog.exec() != QDialog::Accepted || list->currentIndex() < 0)
        return std::nullopt;
    return list->currentIndex();
}

std::optional<std::vector<int>>
QtCapturePageDialogs::adjustControls(QWidget* owner, const QString& device,
                                     const std::vector<DeviceControl>& controls) {
    QDialog dialog(owner);
    dialog.setWindowTitle(device);
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    std::vector<QSlider*> sliders;
    for (const DeviceControl& control : controls) {
        auto* slider = new QSlider(Qt::Horizontal, &dialog);
        // The range comes first because setValue() clamps to it: under the default 0 to 99, a
        // value of 128 would become 99.
        slider->setRange(control.minimum, control.maximum);
        slider->setValue(control.value);
        form->addRow(control.name, slider);
        sliders.push_back(slider);
    }
    // OK on this page returns an empty vector, which differs from the nullopt of Cancel.
    if (controls.empty())
        form->addRow(new QLabel(QStringLiteral("This device has no settings."), &dialog));
    layout->addLayout(form);
    addButtons(dialog, layout);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Values follow the order of controls, so the caller matches them by index.
    std::vector<int> values;
    for (QSlider* slider : sliders)
        values.push_back(slider->value());
    return values;
}

} // namespace platform::capture
