#include "mainwindow/frmDisplay.h"

#include "engine/TraceLog.h"
#include "engine/cCheck.h"
#include "mainwindow/FormHelpers.h"
#include "mainwindow/StoredSettings.h"
#include "mainwindow/frmArea.h"
#include "mainwindow/frmLogin.h"
#include "mainwindow/frmPrinta.h"
#include "mainwindow/frmSet.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

namespace mainwindow {
namespace {

inline const QString IconOff = QStringLiteral("WOFF");
inline const QString OnlineHelpAddress = QStringLiteral("https://tavix.example.net/help/");

QLabel* indicator(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->hide();
    return label;
}

} // namespace

frmDisplay::frmDisplay(SystemServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)),
      system_(
          std::make_unique<SurveillanceSystem>(services_, static_cast<SurveillanceView&>(*this))) {
    setObjectName(QStringLiteral("frmDisplay"));
    setWindowTitle(QStringLiteral("Tavix"));
    buildLayout();
}

frmDisplay::~frmDisplay() {
    // The system unloads while its view and forms are still whole.
    if (system_->loaded() && !system_->unloaded())
        system_->unload();
    system_.reset();
}

void frmDisplay::buildLayout() {
    videoArea_ = new QWidget(this);
    videoArea_->setObjectName(QStringLiteral("VideoArea"));
    videoArea_->setMinimumSize(320, 240);

    auto* side = new QVBoxLayout;
    for (int cam = 0; cam < CameraCount; ++cam) {
        CameraIndicators& ind = indicators_[static_cast<std::size_t>(cam)];
        ind.LedLabel = indicator("LedLabel", this);
        ind.ImgPower = indicator("ImgPower", this);
        ind.ImgRec = indicator("ImgRec", this);
        ind.ImgAlert = indicator("ImgAlert", this);
        side->addWidget(ind.LedLabel);
        auto* icons = new QHBoxLayout;
        icons->addWidget(ind.ImgPower);
        icons->addWidget(ind.ImgRec);
        icons->addWidget(ind.ImgAlert);
        side->addLayout(icons);
    }
    Start_Button = new QPushButton(QStringLiteral("Start Detect Now"), this);
    Start_Button->setObjectName(QStringLiteral("Start_Button"));
    setStartButtonIcon(QStringLiteral("Startd"));
    connect(Start_Button, &QPushButton::clicked, this, [this] { system_->Start_Button_Click(); });
    side->addWidget(Start_Button);

    auto* cameraButton = new QPushButton(QStringLiteral("Camera Dialog"), this);
    cameraButton->setObjectName(QStringLiteral("Cam"));
    connect(cameraButton, &QPushButton::clicked, this, [this] {
        if (frmSet* form = frmSets(0))
            form->show();
    });
    side->addWidget(cameraButton);

    auto* sensorButton = new QPushButton(QStringLiteral("Sensor Setting"), this);
    sensorButton->setObjectName(QStringLiteral("Sb4"));
    connect(sensorButton, &QPushButton::clicked, this, [this] { services_.x10.showWindow(); });
    side->addWidget(sensorButton);
    side->addStretch();

    const QStringList buttonTexts = {QStringLiteral("Exit"), QStringLiteral("Min"),
                                     QStringLiteral("Web Help")};
    for (int i = 0; i < buttonTexts.size(); ++i) {
        Butt[static_cast<std::size_t>(i)] = new QPushButton(buttonTexts[i], this);
        Butt[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("Butt%1").arg(i));
        side->addWidget(Butt[static_cast<std::size_t>(i)]);
    }
    connect(Butt[0], &QPushButton::clicked, this, [this] { system_->Exit_Button_Click(); });
    connect(Butt[1], &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(Butt[2], &QPushButton::clicked, this, [] { OpenDocument(OnlineHelpAddress); });

    auto* top = new QHBoxLayout;
    top->addWidget(videoArea_, 1);
    top->addLayout(side);

    settings_ =
        new MainSettings(services_.store, *this, services_.installation, services_.appFolder, this);
    settings_->setObjectName(QStringLiteral("ControlTab"));
    // Only a choice the user makes; loading the stored choice is no choice.
    connect(settings_->Combo3, &QComboBox::activated, this,
            [this](int index) { system_->captureSizeChosen(index); });

    Label5 = new QLabel(QStringLiteral(" "), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setFrameShape(QFrame::StyledPanel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(settings_);
    layout->addWidget(Label5);
}

void frmDisplay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (firstActivationDone_ || !system_->loaded())
        return;
    firstActivationDone_ = true;
    system_->FirstActivation();
}

void frmDisplay::closeEvent(QCloseEvent* event) {
    if (!system_->closeRequested()) {
        event->ignore();
        return;
    }
    event->accept();
    if (system_->loaded() && !system_->unloaded())
        system_->unload();
}

void frmDisplay::endSession() {
    if (system_->loaded() && !system_->unloaded())
        system_->unload();
    hide();
}

frmSet* frmDisplay::frmSets(int camera) const {
    if (camera < 0 || camera >= CameraCount)
        return nullptr;
    return frmSets_[static_cast<std::size_t>(camera)].get();
}

frmDisplay::CameraIndicators* frmDisplay::indicators(int camera) {
    if (camera < 0 || camera >= CameraCount)
        return nullptr;
    return &indicators_[static_cast<std::size_t>(camera)];
}

void frmDisplay::ShowMess(const QString& text) {
    Label5->setText(text);
}

void frmDisplay::setPhoneStatusText(const QString& text) {
    settings_->SetStatusText(text);
}

// The forms of the start-up and the unload.

CameraForm& frmDisplay::loadCameraForm(std::int16_t camera) {
    auto& form = frmSets_[static_cast<std::size_t>(camera)];
    form = std::make_unique<frmSet>(services_.store, services_.runtime, camera,
                                    [this] { return system_->runControl().Startnow(); });
    frmSet::Actions actions;
    actions.chooseDevice = [this, camera](const QString& device) {
        system_->chooseCaptureDevice(camera, device);
    };
    actions.renameCamera = [this, camera](const QString& name) {
        if (engine::cCheck* worker = CameraWorker(camera))
            worker->Camname = name;
        if (CameraIndicators* ind = indicators(camera))
            ind->LedLabel->setText(name);
    };
    actions.capFilterConfig = [this, camera] { system_->CapFilterConfig(camera); };
    actions.previewPinConfig = [this, camera] { system_->PreviewPinConfig(camera); };
    actions.openMaskEditor = [this, camera] { openMaskEditor(camera); };
    actions.openHelp = [](const QString& fragment) { OpenDocument(OnlineHelpAddress + fragment); };
    form->setActions(std::move(actions), services_.dialogs, services_.appFolder);
    form->Form_Load();
    return *form;
}

void frmDisplay::openMaskEditor(std::int16_t camera) {
    engine::cCheck* worker = CameraWorker(camera);
    frmSet* form = frmSets(camera);
    if (!worker || !form)
        return;
    // The snapshot's quality stays until detection starts again; a failed save shows as no
    // picture in the editor.
    worker->setPicQuality(91);
    const QString snapshot = services_.appFolder + QStringLiteral("/s.bmp");
    worker->capture_and_save(snapshot);
    frmArea area(*worker, snapshot, services_.dialogs, form);
    area.showModal();
}

void frmDisplay::unloadCameraForm(std::int16_t camera) {
    if (frmSet* form = frmSets(camera))
        form->Form_Unload();
}

void frmDisplay::releaseCameraForms() {
    for (auto& form : frmSets_)
        form.reset();
}

void frmDisplay::LoadMainSettings() {
    settings_->LoadMainSettings();
}
void frmDisplay::SaveMainSettings() {
    settings_->SaveMainSettings();
}
void frmDisplay::LoadRemotePort() {
    settings_->LoadRemotePort();
}
void frmDisplay::ReloadSetting() {
    settings_->ReloadSetting();
}

void frmDisplay::loadWizard() {
    wizard_ = std::make_unique<frmCapDev>(services_.store, static_cast<WizardHost&>(*this), this);
}
void frmDisplay::unloadWizard() {
    wizard_.reset();
}

void frmDisplay::warnCaptureMissing() {
    services_.dialogs.messageBox(
        this,
        QStringLiteral("This software requires live video capture (GStreamer with its base "
                       "and good plug-ins), Please exit and install before running"),
        platform::ui::box::Exclamation, QStringLiteral("Video capture not found"));
}

bool frmDisplay::runAgreement() {
    agreement_ = std::make_unique<frmLogin>(this);
    agreement_->exec();
    return agreement_->LoginSucceeded();
}
void frmDisplay::unloadAgreement() {
    agreement_.reset();
}
void frmDisplay::runWizard() {
    wizard_->exec();
}

void frmDisplay::loadTraceWindow() {
    trace_ = std::make_unique<frmPrinta>(engine::traceLog());
}
void frmDisplay::unloadTraceWindow() {
    trace_.reset();
}

void frmDisplay::centreOnScreen() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.left() + (area.width() - width()) / 2,
             area.top() + (area.height() - height()) / 2);
    }
}

void frmDisplay::fillModemLists(const QList<ModemList::Modem>& modems, std::int16_t saved) {
    {
        // Filling a list chooses its first entry; a modem is opened only when the user or the
        // store chooses it.
        const QSignalBlocker quiet(settings_->Combo2);
        for (const ModemList::Modem& modem : modems) {
            settings_->Combo2->addItem(modem.name, modem.lineDevice);
            wizard_->Combo2->addItem(modem.name, modem.lineDevice);
        }
        settings_->Combo2->setCurrentIndex(-1);
        wizard_->Combo2->setCurrentIndex(-1);
    }
    if (modems.isEmpty()) {
        settings_->Combo2->setEditText(QStringLiteral("No Modem Installed."));
        wizard_->setSkipModem();
        return;
    }
    if (saved == -1)
        settings_->Combo2->setEditText(QStringLiteral("Select Modem"));
    else if (saved >= 0)
        settings_->Combo2->setCurrentIndex(saved < settings_->Combo2->count() ? saved : 0);
}

void frmDisplay::addWizardDeviceChoice(const QString& device) {
    if (wizard_)
        wizard_->Combo1->addItem(device);
}

// The settings panel.

QString frmDisplay::pictureFolderText() const {
    return settings_->Text2->text();
}
QString frmDisplay::phoneNumberText() const {
    return settings_->Text13->text();
}
QString frmDisplay::pagerPasswordText() const {
    return settings_->Text15->text();
}
QString frmDisplay::voiceRepeatText() const {
    return settings_->Text1->text();
}
QString frmDisplay::countDownText() const {
    return settings_->Text3->text();
}
void frmDisplay::setCountDownText(const QString& text) {
    settings_->Text3->setText(text);
}
bool frmDisplay::modemChosen() const {
    return settings_->Combo2->currentIndex() >= 0;
}
bool frmDisplay::recordActivities() const {
    return settings_->Check5->isChecked();
}
QString frmDisplay::VoipPortText() const {
    return settings_->VoipPort0->text();
}
bool frmDisplay::AudioEnable() const {
    return settings_->Check3->isChecked();
}
QString frmDisplay::PasswordText() const {
    return settings_->password->text();
}
QString frmDisplay::loginNameText() const {
    return settings_->login_name->text();
}
void frmDisplay::setPanelEnabled(bool enabled) {
    settings_->setEnabled(enabled);
}
void frmDisplay::hideControlTab() {
    settings_->hide();
}

// The window.

void frmDisplay::showCameraIndicators(std::int16_t camera, const QString& name) {
    CameraIndicators* ind = indicators(camera);
    if (!ind)
        return;
    for (QLabel* label : {ind->LedLabel, ind->ImgPower, ind->ImgRec, ind->ImgAlert})
        label->show();
    ind->LedLabel->setText(name);
    ind->ImgPower->setText(IconOff);
    ind->ImgRec->setText(IconOff);
    ind->ImgAlert->setText(IconOff);
}

void frmDisplay::setAlertIcon(int camera, const QString& icon) {
    if (CameraIndicators* ind = indicators(camera))
        ind->ImgAlert->setText(icon);
}

void frmDisplay::setRecordIcon(int camera, const QString& icon) {
    if (CameraIndicators* ind = indicators(camera))
        ind->ImgRec->setText(icon);
}

void frmDisplay::setPowerIcon(std::int16_t camera, const QString& icon) {
    if (CameraIndicators* ind = indicators(camera))
        ind->ImgPower->setText(icon);
}

void frmDisplay::setStartButtonIcon(const QString& resource) {
    const bool stop = resource == QStringLiteral("Stopd");
    Start_Button->setIcon(
        style()->standardIcon(stop ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
    Start_Button->setText(stop ? QStringLiteral("Stop") : QStringLiteral("Start Detect Now"));
}

void frmDisplay::setBusyPointer(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void frmDisplay::beep() {
    QApplication::beep();
}

// Lays the window out around the live picture: the video window, placed far outside by the
// capture graph, moves to the top left of the video area.
void frmDisplay::Myresize() {
    for (QWidget* video : videoArea_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        video->move(0, 0);
        videoArea_->setMinimumSize(video->size());
    }
    settings_->show();
}

void frmDisplay::closeMainWindow() {
    close();
}

QString frmDisplay::InitModem(std::int32_t lineDevice, bool answer) {
    return system_->InitModem(lineDevice, answer);
}

void frmDisplay::enableVideoTimer() {
    system_->enableVideoTimer();
}

} // namespace mainwindow
