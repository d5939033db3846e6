/*
 * Builds a five-page wizard and walks the user through it with Next and Previous, one page visible
 * at a time. The boxes are filled from two settings records that belong to the caller and are read
 * back when the last page is left. That step writes the values to the store and then tells the
 * main window to reload, so the reload sees the new settings. Cancelling leaves records and store
 * alone and gives the main window its video timer back.
 */
#include "mainwindow/frmCapDev.h"

#include "common/Conversions.h"

#include "mainwindow/TextBoxRules.h"

#include "common/ErrorGuards.h"
#include "platform/settings/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace mainwindow {

namespace {
// Adding a widget to the layout makes the page its parent, so contents may be created without one.
// The stretch at the end pushes title and contents to the top when the page is taller than they
// are.
QWidget* pageWith(const QString& caption, std::initializer_list<QWidget*> contents) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* title = new QLabel(caption);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    for (QWidget* widget : contents)
        layout->addWidget(widget);
    layout->addStretch();
    return page;
}

// An empty after text adds no trailing label, as in the modem and phone number rows.
QWidget* line(const QString& before, QWidget* box, const QString& after = QString()) {
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(before));
    layout->addWidget(box);
    if (!after.isEmpty())
        layout->addWidget(new QLabel(after));
    layout->addStretch();
    return widget;
}

QLabel* explanation(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}
} // namespace

frmCapDev::frmCapDev(platform::settings::SettingsStore& store, WizardMainWindowLink& host,
                     MainWindowSettings& mainRecord, engine::CameraSettings& cameraRecord,
                     QWidget* parent)
    : QDialog(parent), store_(store), settings_(store), host_(host), mainRecord_(mainRecord),
      cameraRecord_(cameraRecord) {
    setObjectName(QStringLiteral("frmCapDev"));
    setWindowTitle(QStringLiteral("Config Wizard"));

    Combo1 = new QComboBox;
    Combo1->setObjectName(QStringLiteral("Combo1"));
    // Nothing is chosen until the user picks a device, however the list is filled.
    Combo1->setPlaceholderText(QStringLiteral("Choose a capture device"));
    // Filling a combo box can make its first row current, which would look like a choice, so the
    // index goes back to -1 after each insert until deviceChosen_ is set.
    connect(Combo1->model(), &QAbstractItemModel::rowsInserted, this, [this] {
        if (!deviceChosen_)
            Combo1->setCurrentIndex(-1);
    });
    // activated is emitted for the user's own picks, not for setCurrentIndex, so filling the list
    // never unlocks the buttons.
    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
    Text5 = new QLineEdit;
    Text5->setObjectName(QStringLiteral("Text5"));
    text5Rule_ = new NumericBox(Text5, mainRecord_.keyOf(MainWindowSettings::CountDown));
    Text4 = new QLineEdit;
    Text4->setObjectName(QStringLiteral("Text4"));
    // The same rule as the camera's re-alarm box, so the wizard never saves what that box
    // would refuse.
    text4Rule_ = new NumericBox(Text4, cameraRecord_.keyOf(engine::CameraSettings::ReAlarm));
    Check1 = new QCheckBox(QStringLiteral("Phone Call"));
    Check1->setObjectName(QStringLiteral("Check1"));
    Combo2 = new QComboBox;
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Text3 = new QLineEdit;
    Text3->setObjectName(QStringLiteral("Text3"));
    installTyping(Text3, KeyRule::AnyCharacter,
                  mainRecord_.keyOf(MainWindowSettings::PhoneNumber).maxLength);

    auto* welcome = new QLabel(QStringLiteral("Welcome to Tavix"));
    QFont big = welcome->font();
    big.setPointSize(big.pointSize() + 4);
    welcome->setFont(big);
    // The position in this array is the page number that showOnly and Next work with. The closing
    // page must stay at index FinishedPage (4), or finish would run from the wrong page.
    Frame1 = {
        pageWith(QStringLiteral("Choice your Webcam from below"),
                 {welcome,
                  explanation(QStringLiteral(
                      "This wizard sets up what the program needs to watch your home. Choose "
                      "the camera to watch with; \"Test Pattern\" shows a moving picture "
                      "without one.")),
                  Combo1}),
        pageWith(QStringLiteral("Count down"),
                 {explanation(QStringLiteral("After you press \"Start Detect Now\", detection "
                                             "starts once this count-down has run out.")),
                  line(QStringLiteral("Count down in "), Text5, QStringLiteral("Seconds"))}),
        pageWith(QStringLiteral("Interval between alarm"),
                 {explanation(QStringLiteral("After an alarm the camera waits this long before "
                                             "it can raise the next one.")),
                  line(QStringLiteral("Re-alarm in "), Text4, QStringLiteral("Seconds"))}),
        pageWith(QStringLiteral("Phone Alert setting"),
                 {Check1, line(QStringLiteral("Voice modem"), Combo2),
                  line(QStringLiteral("Phone number"), Text3)}),
        pageWith(QStringLiteral("Finished !!"),
                 {explanation(QStringLiteral("Press \"Next\" to leave the wizard, then press "
                                             "\"Start Detect Now\" to start detection.")),
                  SaveProblem = explanation(QString())}),
    };
    SaveProblem->setObjectName(QStringLiteral("SaveProblem"));
    SaveProblem->hide();

    OKButton = {new QPushButton(QStringLiteral("Next")),
                new QPushButton(QStringLiteral("Previous"))};
    OKButton[0]->setObjectName(QStringLiteral("OKButton0"));
    OKButton[1]->setObjectName(QStringLiteral("OKButton1"));
    CancelButton = new QPushButton(QStringLiteral("Cancel"));
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // In a dialog, Enter in a text box presses an auto-default button. Turning that off keeps
    // Enter in the count-down box from moving the wizard on.
    for (QPushButton* button : {OKButton[0], OKButton[1], CancelButton})
        button->setAutoDefault(false);
    // finish writes to the store and may throw. The exception is caught here because it must not
    // travel through Qt's event loop.
    connect(OKButton[0], &QPushButton::clicked, this, [this] {
        try {
            Next();
        } catch (const std::exception& e) {
            // The store could not be written: the wizard stays open to try again or cancel.
            showSaveProblem(common::errorText(e));
        }
    });
    connect(OKButton[1], &QPushButton::clicked, this, [this] { Previous(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });

    auto* layout = new QVBoxLayout(this);
    for (std::size_t page = 0; page < Frame1.size(); ++page) {
        Frame1[page]->setObjectName(QStringLiteral("Frame1_%1").arg(page));
        layout->addWidget(Frame1[page]);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton[1]);
    buttons->addWidget(OKButton[0]);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);

    // The wizard's load.
    OKButton[0]->setEnabled(false);
    // Both buttons wait for Combo1_Click or SkipChoiceWebcam, so page 0 cannot be left by Next
    // without a device.
    OKButton[1]->setEnabled(false);
    showOnly(0);
    showRecords();
}

void frmCapDev::showOnly(std::int16_t page) {
    for (std::size_t other = 0; other < Frame1.size(); ++other)
        Frame1[other]->setVisible(static_cast<std::int16_t>(other) == page);
    currentPage_ = page;
}

void frmCapDev::setSkipModem() {
    skipModem_ = true;
    Combo2->setEnabled(false);
}

// Changes the boxes but not the page. Combo2 has to be filled first: with three modems a stored 2
// selects the third, while a stored 3 or -1 leaves nothing selected.
void frmCapDev::showRecords() {
    Text5->setText(mainRecord_.countDownSeconds());
    Text4->setText(cameraRecord_.reAlarmSeconds());
    Check1->setChecked(cameraRecord_.phoneCallOn());
    const std::int32_t modem = mainRecord_.voiceModemChoice();
    Combo2->setCurrentIndex(modem >= 0 && modem < Combo2->count() ? modem : -1);
    Text3->setText(mainRecord_.phoneNumber());
}

// Clears cancelled_, since this object is shown again after a cancel and finish would otherwise
// save nothing. skipWebcam_ stays set from here on, which keeps finish from writing the capture
// device.
void frmCapDev::SkipChoiceWebcam() {
    showRecords();
    OKButton[0]->setEnabled(true);
    OKButton[1]->setEnabled(true);
    skipWebcam_ = true;
    cancelled_ = false;
    showOnly(1);
}

void frmCapDev::Combo1_Click() {
    deviceChosen_ = true;
    OKButton[0]->setEnabled(true);
    OKButton[1]->setEnabled(true);
}

// Pages 0 to 3 step forward by one; on page 4 the same button finishes the wizard.
void frmCapDev::Next() {
    if (currentPage_ < FinishedPage) {
        showOnly(static_cast<std::int16_t>(currentPage_ + 1));
        return;
    }
    finish();
}

// A SaveFailed entry in the store's problem list replaces the exception's text; with several such
// entries the last one is shown.
void frmCapDev::showSaveProblem(const QString& failure) {
    QString text = failure;
    for (const auto& problem : store_.problems())
        if (problem.kind == platform::settings::StoreProblem::Kind::SaveFailed)
            text = problem.text;
    SaveProblem->setText(text + QStringLiteral("\n\nMake the settings folder writable and press "
                                               "\"Next\" again, or press \"Cancel\"."));
    SaveProblem->show();
}

// Stops at page 1, so the device page is not reached again by going back.
void frmCapDev::Previous() {
    if (currentPage_ > 1)
        showOnly(static_cast<std::int16_t>(currentPage_ - 1));
}

// accept comes last: an exception from a write skips it, and the dialog stays open on the finished
// page.
void frmCapDev::finish() {
    if (!cancelled_) {
        // The number rules run before the texts are read, so that what they leave in the boxes is
        // what gets stored.
        text5Rule_->apply();
        text4Rule_->apply();
        if (!skipWebcam_)
            settings_.save(QStringLiteral("cap_driver_index0"), Combo1->currentText());
        keep(mainRecord_, MainWindowSettings::CountDown, Text5->text());
        keep(cameraRecord_, engine::CameraSettings::ReAlarm, Text4->text());
        if (!skipModem_) {
            keep(cameraRecord_, engine::CameraSettings::PhoneCall,
                 common::boolDigit(Check1->isChecked()));
            // The list position is stored, not the modem's name; with nothing selected that is -1,
            // which showRecords reads back as no selection.
            keep(mainRecord_, MainWindowSettings::VoiceModem,
                 QString::number(Combo2->currentIndex()));
            keep(mainRecord_, MainWindowSettings::PhoneNumber, Text3->text());
        }
        SaveProblem->hide();
        // Follows the writes because the main window loads its settings from what was just saved.
        host_.ReloadSetting();
    }
    accept();
}

void frmCapDev::keep(engine::SettingsRecord& record, const QString& key, const QString& value) {
    // The first run writes every value, so that the next start is no first run.
    if (skipWebcam_ && record.value(key) == value)
        return;
    record.setValue(key, value);
    record.saveKey(store_, key);
}

// showWizard in the main window switches the video timer off before opening this dialog, so
// leaving without saving has to switch it on again.
void frmCapDev::reject() {
    cancelled_ = true;
    QDialog::reject();
    host_.enableVideoTimer();
}

} // namespace mainwindow
