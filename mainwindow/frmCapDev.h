#pragma once

#include "engine/CameraSettings.h"
#include "mainwindow/MainWindowSettings.h"
#include "mainwindow/StoredSettings.h"

#include <QDialog>
#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace mainwindow {

class NumericBox;

// What the wizard needs of the main window.
class WizardMainWindowLink {
public:
    virtual ~WizardMainWindowLink() = default;
    // The main window's ReloadSetting: loads what the wizard saved and starts the main loop.
    virtual void ReloadSetting() = 0;
    // VideoTimer.Enabled := True, at whatever interval it has.
    virtual void enableVideoTimer() = 0;
};

// The configuration wizard "Config Wizard": capture device, count-down, re-alarm interval and
// phone alert. Each showing starts from the values of the main window's record and camera 0's;
// the finish changes those records and writes what it changed. Loaded once per run and only
// hidden between showings; closing it is a cancel.
class frmCapDev : public QDialog {
    Q_OBJECT
public:
    static constexpr std::int16_t FinishedPage = 4;

    frmCapDev(platform::settings::SettingsStore& store, WizardMainWindowLink& host,
              MainWindowSettings& mainRecord, engine::CameraSettings& cameraRecord,
              QWidget* parent = nullptr);

    // Shows the records' current values; each showing begins with this.
    void showRecords();

    // No voice modem exists: the phone page's values are not saved.
    void setSkipModem();
    // Opened again from the side bar: starts on the count-down page, capture device untouched.
    void SkipChoiceWebcam();

    std::int16_t currentPage() const { return currentPage_; }
    bool cancelled() const { return cancelled_; }

    // Cancel, and the window's close box and Escape.
    void reject() override;

    QComboBox* Combo1; // "Choice your Webcam from below"
    QLineEdit* Text5;  // "Count down in " ... "Seconds"
    QLineEdit* Text4;  // "Re-alarm in " ... "Seconds"
    QCheckBox* Check1; // "Phone Call"
    QComboBox* Combo2; // "Voice modem"
    QLineEdit* Text3;  // "Phone number"
    // "Choice your Webcam from below", "Count down", "Interval between alarm",
    // "Phone Alert setting", "Finished !!".
    std::array<QWidget*, 5> Frame1{};
    std::array<QPushButton*, 2> OKButton{}; // "Next", "Previous"
    QPushButton* CancelButton;              // "Cancel"
    // Why the last "Next" could not save, on the finished page.
    QLabel* SaveProblem = nullptr;

private:
    void showOnly(std::int16_t page);
    void Next();
    void Previous();
    void Combo1_Click();
    void finish();
    void showSaveProblem(const QString& failure);
    // Changes a record's value and writes it; on the first run every value is written.
    void keep(engine::SettingsRecord& record, const QString& key, const QString& value);

    platform::settings::SettingsStore& store_;
    StoredSettings settings_;
    WizardMainWindowLink& host_;
    MainWindowSettings& mainRecord_;
    engine::CameraSettings& cameraRecord_;
    NumericBox* text5Rule_;
    NumericBox* text4Rule_;
    bool deviceChosen_ = false;
    bool cancelled_ = false;
    bool skipWebcam_ = false;
    bool skipModem_ = false;
    std::int16_t currentPage_ = 0;
};

} // namespace mainwindow
