#include "mainwindow/frmDisplay.h"

#include "common/Conversions.h"
#include "common/ErrorGuards.h"
#include "engine/CaptureSize.h"
#include "engine/TraceLog.h"
#include "engine/cCheck.h"
#include "mainwindow/CameraLinks.h"
#include "mainwindow/FormHelpers.h"
#include "mainwindow/StoredSettings.h"
#include "mainwindow/frmLogin.h"
#include "mainwindow/frmPrinta.h"
#include "mainwindow/frmSet.h"
#include "platform/settings/RandomDigits.h"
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
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>

namespace mainwindow {
namespace {

// Runs one step of a procedure whose steps are guarded on their own: a failure skips just it.
template <typename Step> void guarded(Step&& step) {
    common::reportingErrors(
        step, [](const QString& why) { engine::TraceLine(QStringLiteral("Main window: ") + why); });
}

inline const QString IconOff = QStringLiteral("WOFF");
inline const QString OnlineHelpAddress = QStringLiteral("https://tavix.example.net/help/");

QLabel* indicator(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->hide();
    return label;
}

} // namespace

frmDisplay::frmDisplay(frmDisplayServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)),
      run_(std::make_unique<RunControl>(services_.runtime, *this)),
      log_(services_.runtime.clock(), services_.appFolder) {
    setObjectName(QStringLiteral("frmDisplay"));
    setWindowTitle(QStringLiteral("Tavix"));
    buildLayout();
}

frmDisplay::~frmDisplay() {
    if (loaded_ && !unloaded_)
        Form_Unload();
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
    connect(Start_Button, &QPushButton::clicked, this,
            [this] { guarded([&] { run_->Start_Button_Click(); }); });
    side->addWidget(Start_Button);

    auto* cameraButton = new QPushButton(QStringLiteral("Camera Dialog"), this);
    cameraButton->setObjectName(QStringLiteral("Cam"));
    connect(cameraButton, &QPushButton::clicked, this, [this] {
        if (frmSet* form = frmSets(0))
            form->show();
    });
    side->addWidget(cameraButton);
    side->addStretch();

    const QStringList buttonTexts = {QStringLiteral("Exit"), QStringLiteral("Min"),
                                     QStringLiteral("Web Help")};
    for (int i = 0; i < buttonTexts.size(); ++i) {
        Butt[static_cast<std::size_t>(i)] = new QPushButton(buttonTexts[i], this);
        Butt[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("Butt%1").arg(i));
        side->addWidget(Butt[static_cast<std::size_t>(i)]);
    }
    connect(Butt[0], &QPushButton::clicked, this,
            [this] { guarded([&] { run_->Exit_Button_Click(); }); });
    connect(Butt[1], &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(Butt[2], &QPushButton::clicked, this, [] { OpenDocument(OnlineHelpAddress); });

    auto* top = new QHBoxLayout;
    top->addWidget(videoArea_, 1);
    top->addLayout(side);

    settings_ =
        new MainSettings(services_.store, *this, services_.installation, services_.appFolder, this);
    settings_->setObjectName(QStringLiteral("ControlTab"));

    Label5 = new QLabel(QStringLiteral(" "), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setFrameShape(QFrame::StyledPanel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(settings_);
    layout->addWidget(Label5);
}

bool frmDisplay::Form_Load() {
    // A second instance ends before it creates, reads or opens anything.
    if (services_.previousInstance)
        return false;

    guarded([&] { services_.x10.Form_Load(); });
    guarded([&] { settings_->LoadMainSettings(); });
    pictureFolder_ = settings_->Text2->text().trimmed();

    services_.voice.setPhoneNum(settings_->Text13->text());
    services_.voice.setPPassword(settings_->Text15->text());
    services_.voice.setRepeatVoiceTime(storedInt16(settings_->Text1->text(), 16));

    remoteKey_ = platform::settings::randomDecimalDigits(8);

    loadCameras();
    if (services_.x10.cameraChoiceCount() > 0)
        services_.x10.selectCameraChoice(0);

    graph_ = std::make_unique<engine::CaptureGraph>(*this, services_.capture, services_.store,
                                                    services_.runtime, captureSize_,
                                                    services_.appFolder);
    guarded([&] { graph_->createGraphManager(); });

    wizard_ = std::make_unique<frmCapDev>(services_.store, *this, this);
    guarded([&] { graph_->ListCaptureDevices(); });
    guarded([&] { FillModemList(); });

    if (!runFirstRun())
        return false;

    StoredSettings stored(services_.store);
    frmSets(0)->Combo3->setCurrentText(
        stored.get(engine::CaptureDriverKey + QStringLiteral("0"), engine::NotAvailable));

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.left() + (area.width() - width()) / 2,
             area.top() + (area.height() - height()) / 2);
    }
    trace_ = std::make_unique<frmPrinta>(engine::traceLog());
    guarded([&] { settings_->LoadRemotePort(); });

    soundRecorder_ = std::make_unique<callsviewing::SoundRecorder>(services_.soundInput);
    soundInputOpen_ = soundRecorder_->OpenWaveIn();
    if (!soundInputOpen_)
        ShowMess(soundRecorder_->WaveInErrorText());
    listener_ = std::make_unique<callsviewing::RemoteListener>(
        callsviewing::frmVOIP::Dependencies{services_.runtime, *this, *this, services_.x10, *this,
                                            soundInputOpen_ ? soundRecorder_.get() : nullptr},
        *this, services_.newSocket(), services_.newSocket,
        soundInputOpen_ ? soundRecorder_.get() : nullptr);

    loaded_ = true;
    return true;
}

void frmDisplay::loadCameras() {
    StoredSettings stored(services_.store);
    for (int cam = 0; cam < CameraCount; ++cam) {
        const auto index = static_cast<std::size_t>(cam);
        frmSets_[index] = std::make_unique<frmSet>(services_.store, services_.runtime,
                                                   static_cast<std::int16_t>(cam),
                                                   [this] { return run_->Startnow(); });
        frmSets_[index]->Form_Load();

        auto worker = std::make_unique<engine::cCheck>(services_.runtime, services_.sound,
                                                       services_.appFolder);
        engine::cCheck* w = worker.get();
        cameras_[index] = std::make_unique<CameraLinks>(std::move(worker), *frmSets_[index]);
        w->setFMain(this);
        w->setVoice(&services_.voice);
        w->setIO(&services_.x10);
        w->setRemoteViewers(this);
        w->camIndex = static_cast<std::int16_t>(cam);
        w->Camname = frmSets_[index]->windowTitle();
        w->DetectStep = captureSize_.DetectStep();
        frmSets_[index]->setDateOverlaySink([w](bool on) { w->setDateOverlay(on); });

        frmSets_[index]->Check13->setChecked(
            storedInt16(stored.get(QStringLiteral("check13%1").arg(cam), QStringLiteral("1")), 1) !=
            0);
        w->setDateOverlay(frmSets_[index]->Check13->isChecked());

        services_.x10.addCameraChoice(w->Camname);
        CameraIndicators& ind = indicators_[index];
        for (QLabel* label : {ind.LedLabel, ind.ImgPower, ind.ImgRec, ind.ImgAlert})
            label->show();
        ind.LedLabel->setText(w->Camname);
        ind.ImgPower->setText(IconOff);
        ind.ImgRec->setText(IconOff);
        ind.ImgAlert->setText(IconOff);
    }
}

void frmDisplay::FillModemList() {
    const auto modems = services_.modems.modems();
    for (const ModemList::Modem& modem : modems) {
        settings_->Combo2->addItem(modem.name, modem.lineDevice);
        wizard_->Combo2->addItem(modem.name, modem.lineDevice);
    }
    if (modems.isEmpty()) {
        wizard_->setSkipModem();
        return;
    }
    // Filling a list chooses its first entry; a modem is chosen only by the user or the store.
    settings_->Combo2->setCurrentIndex(-1);
    wizard_->Combo2->setCurrentIndex(-1);
    StoredSettings stored(services_.store);
    const std::int16_t saved = storedInt16(stored.get(QStringLiteral("voicemodem"), "-1"), -1);
    if (saved == -1)
        settings_->Combo2->setEditText(QStringLiteral("Select Modem"));
    else if (saved >= 0)
        settings_->Combo2->setCurrentIndex(saved < settings_->Combo2->count() ? saved : 0);
}

// The first run: no "start_detect" yet. A stored value that is not a number is no first run.
bool frmDisplay::runFirstRun() {
    StoredSettings stored(services_.store);
    std::int16_t startDetect = 0;
    try {
        startDetect = common::toInt16(stored.get(QStringLiteral("start_detect"), "-1"));
    } catch (const common::RuntimeError&) {
        return true;
    }
    if (startDetect != -1)
        return true;

    if (services_.captureUsable && !services_.captureUsable())
        services_.dialogs.messageBox(
            this,
            QStringLiteral("This software requires live video capture (GStreamer with its base "
                           "and good plug-ins), Please exit and install before running"),
            platform::ui::box::Exclamation, QStringLiteral("Video capture not found"));

    agreement_ = std::make_unique<frmLogin>(this);
    agreement_->exec();
    if (!agreement_->LoginSucceeded()) {
        // Refused: release what is open and end, leaving the store as it was.
        guarded([&] { services_.voice.UnloadAllObject(); });
        guarded([&] { services_.x10.Release(); });
        return false;
    }
    wizard_->exec();
    return true;
}

void frmDisplay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (firstActivationDone_ || !loaded_)
        return;
    firstActivationDone_ = true;
    FirstActivation();
}

void frmDisplay::FirstActivation() {
    const QString device = frmSets(0)->Combo3->currentText();
    if (device.startsWith(QStringLiteral("Not ")))
        return;
    guarded([&] { graph_->MyConnect(device, 0); });
    run_->VideoTimer().setInterval(RunControl::RunningInterval);
    run_->VideoTimer().setEnabled(true);
}

void frmDisplay::closeEvent(QCloseEvent* event) {
    bool proceed = true;
    if (loaded_)
        guarded([&] { proceed = run_->closeRequested(); });
    if (!proceed) {
        event->ignore();
        return;
    }
    event->accept();
    if (loaded_ && !unloaded_)
        Form_Unload();
}

// Each step is guarded on its own, so a failing one never skips the saves after it.
void frmDisplay::Form_Unload() {
    unloaded_ = true;
    run_->VideoTimer().setEnabled(false);
    guarded([&] { settings_->SaveMainSettings(); });
    guarded([&] {
        if (soundInputOpen_)
            soundRecorder_->CloseWaveIn();
    });
    guarded([&] { listener_.reset(); });
    guarded([&] { services_.voice.UnloadAllObject(); });
    guarded([&] { agreement_.reset(); });
    guarded([&] { services_.x10.Form_Unload(); });
    guarded([&] { trace_.reset(); });
    guarded([&] { wizard_.reset(); });
    for (int cam = 0; cam < CameraCount; ++cam) {
        const auto index = static_cast<std::size_t>(cam);
        guarded([&] {
            if (frmSets_[index])
                frmSets_[index]->Form_Unload();
        });
        guarded([&] { cameras_[index].reset(); }); // the worker writes its mask file
    }
    guarded([&] {
        if (graph_)
            graph_->releaseGraph();
    });
    for (auto& form : frmSets_)
        form.reset();
}

engine::cCheck* frmDisplay::CameraWorker(int camera) const {
    if (camera < 0 || camera >= CameraCount || !cameras_[static_cast<std::size_t>(camera)])
        return nullptr;
    return &cameras_[static_cast<std::size_t>(camera)]->worker();
}

frmSet* frmDisplay::frmSets(int camera) const {
    if (camera < 0 || camera >= CameraCount)
        return nullptr;
    return frmSets_[static_cast<std::size_t>(camera)].get();
}

void frmDisplay::ShowMess(const QString& text) {
    Label5->setText(text);
}

void frmDisplay::ReloadSetting() {
    settings_->ReloadSetting();
}

// Main loop.

bool frmDisplay::cameraEnabled(int camera) const {
    const engine::cCheck* w = CameraWorker(camera);
    return w && w->isEnable;
}

int frmDisplay::enabledCameraCount() const {
    int n = 0;
    for (int cam = 0; cam < CameraCount; ++cam)
        n += cameraEnabled(cam) ? 1 : 0;
    return n;
}

void frmDisplay::MyFrameCallback2(int camera) {
    if (engine::cCheck* w = CameraWorker(camera)) {
        w->DetectStep = captureSize_.DetectStep(); // the grid step is program-wide
        w->MyFrameCallback2();
    }
}

void frmDisplay::checknow(int camera) {
    if (engine::cCheck* w = CameraWorker(camera))
        w->checknow();
}

void frmDisplay::handScheduleRow(int camera, int row) {
    if (camera < 0 || camera >= CameraCount || !cameras_[static_cast<std::size_t>(camera)])
        return;
    CameraLinks& links = *cameras_[static_cast<std::size_t>(camera)];
    links.useScheduleRow(row);
    links.worker().updateSchedule();
}

// Everything is converted first, each box falling back on a bad value, and only then applied,
// so a start is never half done.
void frmDisplay::StartDetect() {
    frmSet* form = frmSets(0);
    engine::cCheck* w = CameraWorker(0);
    if (w && form && w->isEnable) {
        engine::DetectionSettings values = form->detectionSettings();
        values.writelog = settings_->Check5->isChecked();
        guarded([&] { w->MyFrameinit(); });
        SetCamSettingsEnabled(0, false);
        w->startDetection(values);
        handScheduleRow(
            0, RunControl::scheduleRowFor(services_.runtime.clock().localDateTime().date()));
    }
    services_.voice.setPhoneNum(settings_->Text13->text());
    services_.voice.setPPassword(settings_->Text15->text());
    services_.voice.setRepeatVoiceTime(storedInt16(settings_->Text1->text(), 16));
    guarded([&] { services_.x10.StartSensor(); });
    settings_->setEnabled(false);
}

void frmDisplay::StopDetect() {
    if (engine::cCheck* w = CameraWorker(0))
        guarded([&] { w->StopAction(); });
    SetCamSettingsEnabled(0, true);
    settings_->setEnabled(true);
    guarded([&] { services_.x10.EnableSensor(); });
    setStartButtonIcon(QStringLiteral("Startd"));
}

void frmDisplay::SetCamSettingsEnabled(std::int16_t camera, bool enabled) {
    SetCamButtonsEnabled(camera, enabled);
    if (frmSet* form = frmSets(camera))
        for (QWidget* page : form->SetFrame)
            if (page)
                page->setEnabled(enabled);
}

void frmDisplay::SetCamButtonsEnabled(std::int16_t camera, bool enabled) {
    if (frmSet* form = frmSets(camera))
        for (QPushButton* button : {form->Exclude_Button, form->ARButton6, form->ARButton7})
            if (button)
                button->setEnabled(enabled);
}

void frmDisplay::unloadMainWindow() {
    close();
}
void frmDisplay::closeMainWindow() {
    close();
}
QString frmDisplay::countDownText() const {
    return settings_->Text3->text();
}
void frmDisplay::setCountDownText(const QString& text) {
    settings_->Text3->setText(text);
}

int frmDisplay::phoneCallBox(int camera) const {
    const frmSet* form = frmSets(camera);
    return form && form->Check2->isChecked() ? 1 : 0;
}

QString frmDisplay::voiceModemText() const {
    return settings_->Combo2->currentText();
}
void frmDisplay::beep() {
    QApplication::beep();
}

void frmDisplay::setStartButtonIcon(const QString& resource) {
    const bool stop = resource == QStringLiteral("Stopd");
    Start_Button->setIcon(
        style()->standardIcon(stop ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
    Start_Button->setText(resource == QStringLiteral("Stopd") ? QStringLiteral("Stop")
                                                              : QStringLiteral("Start Detect Now"));
}

void frmDisplay::StartRemoteListener() {
    if (listener_)
        listener_->StartRemoteListener();
}

void frmDisplay::hangupAllViewers() {
    if (listener_)
        listener_->HangupNetwork();
}

// What the workers reach of the main window.

void frmDisplay::setAlertIcon(int camera, const QString& icon) {
    if (camera >= 0 && camera < CameraCount)
        indicators_[static_cast<std::size_t>(camera)].ImgAlert->setText(icon);
}

void frmDisplay::setRecordIcon(int camera, const QString& icon) {
    if (camera >= 0 && camera < CameraCount)
        indicators_[static_cast<std::size_t>(camera)].ImgRec->setText(icon);
}

QString frmDisplay::voiceRepeatText() const {
    return settings_->Text1->text();
}
void frmDisplay::PendrixAlert() {
    services_.webAlert.PendrixAlert();
}

// What the capture graph reaches of the main window.

void frmDisplay::setBusyPointer(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void frmDisplay::setPowerIcon(std::int16_t camera, const QString& icon) {
    if (camera >= 0 && camera < CameraCount)
        indicators_[static_cast<std::size_t>(camera)].ImgPower->setText(icon);
}

void frmDisplay::hideControlTab() {
    settings_->hide();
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

engine::CaptureCamera* frmDisplay::cameraWorker(std::int16_t camera) {
    if (camera < 0 || camera >= CameraCount)
        return nullptr;
    return cameras_[static_cast<std::size_t>(camera)].get();
}

void frmDisplay::addCameraDeviceChoice(std::int16_t camera, const QString& device) {
    if (frmSet* form = frmSets(camera))
        form->Combo3->addItem(device);
}

void frmDisplay::addWizardDeviceChoice(const QString& device) {
    if (wizard_)
        wizard_->Combo1->addItem(device);
}

void frmDisplay::setVideoTimerEnabled(bool enabled) {
    run_->VideoTimer().setEnabled(enabled);
}
void frmDisplay::SaveMainSettings() {
    settings_->SaveMainSettings();
}

void frmDisplay::InitModem(std::int32_t lineDevice, bool answer) {
    services_.voice.InitModem(lineDevice, answer);
}

void frmDisplay::enableVideoTimer() {
    run_->VideoTimer().setEnabled(true);
}

// Remote viewers.

namespace {

class ViewerAlert : public engine::RemoteViewer {
public:
    explicit ViewerAlert(callsviewing::frmVOIP* form) : form_(form) {}
    void AlertRemote(std::int16_t camera) override {
        if (form_)
            form_->AlertRemote(camera);
    }

private:
    QPointer<callsviewing::frmVOIP> form_;
};

} // namespace

std::vector<engine::RemoteViewer*> frmDisplay::remoteViewers() const {
    viewerAlerts_.clear();
    std::vector<engine::RemoteViewer*> viewers;
    if (!listener_)
        return viewers;
    for (callsviewing::frmVOIP* form : listener_->loadedForms()) {
        viewerAlerts_.push_back(std::make_unique<ViewerAlert>(form));
        viewers.push_back(viewerAlerts_.back().get());
    }
    return viewers;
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

QByteArray frmDisplay::capture_and_send(int camIndex, std::int16_t quality) {
    engine::cCheck* w = CameraWorker(camIndex);
    if (!w)
        return {};
    return w->capture_and_send(QString(), quality).value_or(QByteArray());
}

int frmDisplay::VideoSizeN(int camIndex) const {
    try {
        if (camIndex >= 0 && camIndex < CameraCount && cameras_[static_cast<std::size_t>(camIndex)])
            return engine::VideoSizeN(*cameras_[static_cast<std::size_t>(camIndex)]);
    } catch (const common::RuntimeError&) {
    }
    return engine::SizeCodeForWidth(0); // no surface yet: the code of an unknown size
}

void frmDisplay::WriteActivityLog(const QString& category, const QString& message,
                                  const QString& logName) {
    log_.WriteActivityLog(category, message, logName, *this, settings_->Check5->isChecked());
}

void frmDisplay::TraceLine(const QString& text) {
    engine::TraceLine(text);
}

} // namespace mainwindow
