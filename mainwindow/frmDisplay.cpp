/*
 * Implements the frameless main window and serves as the view that the surveillance system drives.
 * The system owns the run logic and calls back through four link interfaces to show states, read
 * settings and load or release the forms; button clicks go the other way, from the widgets into
 * the system. The window creates and owns the camera forms, wizard, agreement and trace window.
 * Its size follows the capture size while camera 0 is enabled, and each resize places the parts
 * again. The system must be unloaded while the widgets and forms still exist, so closing, ending
 * the session and destruction each check whether that has happened.
 */
#include "mainwindow/frmDisplay.h"

#include "common/ErrorNumbers.h"
#include "common/RuntimeError.h"
#include "engine/TraceLog.h"
#include "engine/cCheck.h"
#include "mainwindow/FormHelpers.h"
#include "mainwindow/IndicatorLamp.h"
#include "mainwindow/PictureButton.h"
#include "mainwindow/Pictures.h"
#include "mainwindow/WindowFrame.h"
#include "mainwindow/frmArea.h"
#include "mainwindow/frmLogin.h"
#include "mainwindow/frmPrinta.h"
#include "mainwindow/frmSet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/WindowDrag.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace mainwindow {
namespace {

inline const QString IconOff = QStringLiteral("WOFF");

// The top strip's height and its picture buttons; the banner's height.
constexpr int StripHeight = 26;
constexpr int StripTop = 6;
constexpr int WindowButtonSize = 22;
constexpr int BannerHeight = 44;
constexpr int Margin = 10;
// From this width on the panel's side bar shows its captions.
constexpr int WideControlTab = 480;
// The left end of the status line in the top strip, in twips.
constexpr int StatusLeftTwips = 90;

// A widget's palette can't be edited in place, so a copy is changed and set again. The other
// colour roles keep their values.
void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

// Rounds to the nearest pixel instead of cutting off, so 280.73 becomes 281.
int roundedPixels(double value) {
    return static_cast<int>(std::lround(value));
}

} // namespace

const QColor frmDisplay::WindowColour = QColor(9, 95, 127);

// The system receives references to this window before any widget exists. Nothing is loaded here;
// that waits for Form_Load, when the widgets can answer the system's calls.
frmDisplay::frmDisplay(SystemServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)),
      system_(std::make_unique<SurveillanceSystem>(
          services_, SystemLinks{static_cast<SystemMainWindowLink&>(*this),
                                 static_cast<CamerasMainWindowLink&>(*this),
                                 static_cast<ViewersMainWindowLink&>(*this),
                                 static_cast<CallsMainWindowLink&>(*this)})) {
    setObjectName(QStringLiteral("frmDisplay"));
    setWindowTitle(QStringLiteral("Tavix"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    {
        // The window shows no menu. This temporary bar is only measured, because laidOutSize
        // includes a menu's height.
        QMenuBar menu;
        menu.addMenu(QStringLiteral("File"));
        menuHeight_ = menu.sizeHint().height();
    }
    captionHeight_ = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // Must exist before buildLayout, since the border images made there take a reference to it.
    drag_ = new platform::ui::WindowDrag(*this, [this] { ShapeTheForm(*this); });
    buildLayout();
    resize(laidOutSize());
}

// After a normal close the system is already unloaded and only the reset remains. The reset is
// explicit so that the system goes before the widgets and forms it reaches through its links.
frmDisplay::~frmDisplay() {
    // The system unloads while its view and forms are still whole.
    if (system_->loaded() && !system_->unloaded())
        system_->unload();
    system_.reset();
}

// Myresize does nothing while layoutFlag_ is false, so the flag is set before the load, during
// which the window may be sized. The result is whatever the system's load reports.
bool frmDisplay::Form_Load() {
    layoutFlag_ = true;
    ApplyColorScheme();
    settings_->showPage(0);
    const bool loaded = system_->load();
    layoutFlag_ = true;
    return loaded;
}

// The top strip comes before the banner because buildBanner takes over Butt[2], which
// buildTopStrip creates.
void frmDisplay::buildLayout() {
    buildFrame();
    buildTopStrip();
    buildBanner();

    videoArea_ = new QWidget(this);
    videoArea_->setObjectName(QStringLiteral("VideoArea"));
    // Black until the live picture covers it.
    setColour(videoArea_, QPalette::Window, Qt::black);
    videoArea_->setAutoFillBackground(true);

    Start_Button = new PictureButton(QStringLiteral("Startd"), QStringLiteral("Start Detect Now"),
                                     {24, 24}, PictureButton::CaptionPlace::Beside, this);
    Start_Button->setObjectName(QStringLiteral("Start_Button"));
    connect(Start_Button, &QAbstractButton::clicked, this,
            [this] { system_->Start_Button_Click(); });

    settings_ = new MainSettings(services_.store, *this, services_.installation,
                                 services_.appFolder, services_.dialogs, this);
    // Only a choice the user makes; loading the stored choice is no choice.
    connect(settings_->Combo3, &QComboBox::activated, this,
            [this](int index) { system_->cameras().captureSizeChosen(index); });
}

// Corners size the window along two edges and the side pieces along one. The top piece moves the
// window, and the bottom piece does neither.
void frmDisplay::buildFrame() {
    using Action = BorderImage::Action;
    const auto image = [this](const char* name, Action action, Qt::Edges edges) {
        return new BorderImage(QLatin1String(name), action, edges, *drag_, this);
    };
    leftup = image("leftup", Action::Size, Qt::TopEdge | Qt::LeftEdge);
    upperPic = image("upperPic", Action::Move, {});
    rightup = image("rightup", Action::Size, Qt::TopEdge | Qt::RightEdge);
    rightPic = image("rightPic", Action::Size, Qt::RightEdge);
    rightdown = image("rightdown", Action::Size, Qt::BottomEdge | Qt::RightEdge);
    DownPic = image("DownPic", Action::None, {});
    leftdown = image("leftdown", Action::Size, Qt::BottomEdge | Qt::LeftEdge);
    leftpic = image("leftpic", Action::Size, Qt::LeftEdge);
    // The layout only moves the corners; the edges it sizes along the window.
    for (BorderImage* corner : {leftup, rightup, rightdown, leftdown})
        corner->resize(BorderWidth, BorderWidth);
}

void frmDisplay::buildTopStrip() {
    Frame5 = new QFrame(this);
    Frame5->setObjectName(QStringLiteral("Frame5"));
    Frame5->setAutoFillBackground(true);
    Frame5->setGeometry(Margin, StripTop, 330, StripHeight);

    Label5 = new QLabel(QStringLiteral(" "), Frame5);
    Label5->setObjectName(QStringLiteral("Label5"));
    // At 96 dpi a pixel is 15 twips, so the label starts at 90 / 15 = 6 pixels.
    Label5->setGeometry(roundedPixels(StatusLeftTwips / TwipsPerPixelX()), 0, 200, StripHeight);

    const std::array<std::pair<const char*, const char*>, 3> buttons = {
        {{"Exit", "Exit"}, {"Min", "Min"}, {"WebHelp", "Web Help"}}};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto* button =
            new PictureButton(QLatin1String(buttons[i].first), QLatin1String(buttons[i].second),
                              {16, 16}, PictureButton::CaptionPlace::Hidden, Frame5);
        button->setObjectName(QStringLiteral("Butt%1").arg(i));
        button->resize(WindowButtonSize, WindowButtonSize);
        // The buttons share x = 0 until placeParts spreads the first two along the strip.
        // Vertically they are centred: (26 - 22) / 2 = 2.
        button->move(0, (StripHeight - WindowButtonSize) / 2);
        Butt[i] = button;
    }
    // The help button lives in the banner, beside the other picture buttons.
    connect(Butt[0], &QAbstractButton::clicked, this, [this] { system_->Exit_Button_Click(); });
    connect(Butt[1], &QAbstractButton::clicked, this, &QWidget::showMinimized);
    connect(Butt[2], &QAbstractButton::clicked, this, [this] {
        OpenDocumentOrTell(services_.dialogs, this, services_.installation.HelpAddress);
    });
}

void frmDisplay::buildBanner() {
    FrameBan = new QFrame(this);
    FrameBan->setObjectName(QStringLiteral("FrameBan"));
    FrameBan->setGeometry(Margin, StripTop + StripHeight, 330, BannerHeight);
    auto* banner = new QLabel(FrameBan);
    banner->setObjectName(QStringLiteral("Banner"));
    banner->setPixmap(picture(QStringLiteral("Banner"), {160, 20}));
    // With an ignored width the picture's 160 pixels set no minimum; the banner takes whatever the
    // buttons leave over.
    banner->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    banner->setAccessibleName(QStringLiteral("Tavix"));

    Butt[2]->setParent(FrameBan);
    Butt[2]->resize(34, 34);
    ARButton8 = new PictureButton(QStringLiteral("Panel"), QStringLiteral("Settings"), {24, 24},
                                  PictureButton::CaptionPlace::Hidden, FrameBan);
    ARButton8->setObjectName(QStringLiteral("ARButton8"));
    connect(ARButton8, &QAbstractButton::clicked, this, [this] { ARButton8_Click(); });

    auto* row = new QHBoxLayout(FrameBan);
    row->setContentsMargins(4, 2, 0, 2);
    row->setSpacing(2);
    row->addWidget(banner, 1);
    for (int cam = 0; cam < CameraCount; ++cam) {
        auto* button = new PictureButton(QStringLiteral("Camera"), QStringLiteral("Camera Dialog"),
                                         {24, 24}, PictureButton::CaptionPlace::Hidden, FrameBan);
        button->setObjectName(QStringLiteral("Cam%1").arg(cam));
        // cam is captured by value, so each button keeps its own camera number after the loop has
        // moved on.
        connect(button, &QAbstractButton::clicked, this, [this, cam] { Cam_Click(cam); });
        Cam[static_cast<std::size_t>(cam)] = button;
        row->addWidget(button);
    }
    row->addWidget(ARButton8);
    row->addWidget(Butt[2]);
}

// Runs FirstActivation once, on the first show after a successful load. A show before the load
// doesn't use it up. The flag is set before the call, so another show event raised from inside it
// does nothing more.
void frmDisplay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (firstActivationDone_ || !system_->loaded())
        return;
    firstActivationDone_ = true;
    system_->FirstActivation();
}

// The system can refuse the close, and then the window stays open and loaded. The unloaded check
// keeps a second close or the destructor from unloading again.
void frmDisplay::closeEvent(QCloseEvent* event) {
    if (!system_->closeRequested()) {
        event->ignore();
        return;
    }
    event->accept();
    if (system_->loaded() && !system_->unloaded())
        system_->unload();
}

// Unlike closeEvent this doesn't ask closeRequested, so the system has no chance to refuse.
void frmDisplay::endSession() {
    if (system_->loaded() && !system_->unloaded())
        system_->unload();
    hide();
}

// Null both for a number out of range and for a camera whose form isn't loaded, so callers test
// the result.
frmSet* frmDisplay::frmSets(int camera) const {
    if (camera < 0 || camera >= CameraCount)
        return nullptr;
    return frmSets_[static_cast<std::size_t>(camera)].get();
}

CameraIndicatorRow* frmDisplay::indicators(int camera) {
    if (camera < 0 || camera >= CameraCount)
        return nullptr;
    return &settings_->indicators[static_cast<std::size_t>(camera)];
}

void frmDisplay::ShowMess(const QString& text) {
    Label5->setText(text);
}

void frmDisplay::setPhoneStatusText(const QString& text) {
    settings_->SetStatusText(text);
}

// The forms of the start-up and the unload.

CameraFormLink& frmDisplay::loadCameraForm(std::int16_t camera) {
    // camera must lie within 0 to CameraCount - 1, as it isn't checked here. Loading a camera
    // again destroys its earlier form. The returned reference holds until releaseCameraForms.
    auto& form = frmSets_[static_cast<std::size_t>(camera)];
    // The form receives a function, not a value, so it sees the run state at the moment it asks.
    form = std::make_unique<frmSet>(services_.store, services_.runtime, camera,
                                    [this] { return system_->runControl().Startnow(); });
    frmSet::Actions actions;
    actions.chooseDevice = [this, camera](const QString& device) {
        system_->cameras().chooseCaptureDevice(camera, device);
    };
    // A camera's name is held by its worker, its indicator label and the X10 choice list, and all
    // three have to change together. The first two are skipped if absent.
    actions.renameCamera = [this, camera](const QString& name) {
        if (engine::cCheck* worker = CameraWorker(camera))
            worker->setCamname(name);
        if (CameraIndicatorRow* ind = indicators(camera))
            ind->LedLabel->setText(name);
        services_.x10.renameCameraChoice(camera, name);
    };
    actions.capFilterConfig = [this, camera] { system_->cameras().CapFilterConfig(camera); };
    actions.previewPinConfig = [this, camera] { system_->cameras().PreviewPinConfig(camera); };
    actions.openMaskEditor = [this, camera] { openMaskEditor(camera); };
    actions.openHelp = [this, camera](const QString& fragment) {
        OpenDocumentOrTell(services_.dialogs, frmSets(camera),
                           services_.installation.HelpAddress + fragment);
    };
    // Actions are set before Form_Load, so they are in place for whatever the load triggers.
    form->setActions(std::move(actions), services_.dialogs, services_.appFolder);
    form->Form_Load();
    return *form;
}

// The snapshot has to be written before the editor opens, because the editor loads it from that
// path. Every camera uses the same file name; showModal returns only when the editor has closed.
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

// Unloading leaves the form object alive, so references from loadCameraForm stay valid until
// releaseCameraForms destroys the forms.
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
    // The wizard keeps references to the panel's record and to camera 0's, so that camera's form
    // must be loaded first and must outlive the wizard.
    frmSet* camera = frmSets(0);
    if (!camera)
        throw common::RuntimeError(common::ErrInvalidCall,
                                   QStringLiteral("The wizard needs camera 0's settings"));
    wizard_ =
        std::make_unique<frmCapDev>(services_.store, static_cast<WizardMainWindowLink&>(*this),
                                    settings_->record(), camera->record(), this);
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

// exec blocks until the dialog closes. The answer comes from LoginSucceeded rather than from the
// dialog's result code, and the form stays in memory until unloadAgreement.
bool frmDisplay::runAgreement() {
    agreement_ = std::make_unique<frmLogin>(this);
    centreInAvailableArea(*agreement_); // the main window is not shown yet
    agreement_->exec();
    return agreement_->LoginSucceeded();
}
void frmDisplay::unloadAgreement() {
    agreement_.reset();
}
// Modal, unlike showWizard: the caller waits until the user finishes or cancels. loadWizard must
// have run before.
void frmDisplay::runWizard() {
    centreInAvailableArea(*wizard_);
    wizard_->showRecords();
    wizard_->exec();
}

void frmDisplay::loadTraceWindow() {
    trace_ = std::make_unique<frmPrinta>(engine::traceLog());
}
void frmDisplay::unloadTraceWindow() {
    trace_.reset();
}

// A minimized or maximized window keeps its size and is only positioned.
void frmDisplay::centreOnScreen() {
    if (!isMinimized() && !isMaximized())
        resize(laidOutSize());
    centreInAvailableArea(*this);
}

// Fills the panel's list and the wizard's with the same entries in the same order, because a
// stored choice is a position that must mean the same modem in both. The wizard has to be loaded
// by then.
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
    // Runs after the signal blocker is gone, so selecting the stored modem is announced to the
    // panel's handlers. With two modems, saved 1 selects the second and saved 5 falls back to the
    // first; -1 only shows the prompt.
    if (saved == -1)
        settings_->Combo2->setEditText(QStringLiteral("Select Modem"));
    else if (saved >= 0)
        settings_->Combo2->setCurrentIndex(saved < settings_->Combo2->count() ? saved : 0);
}

// Devices may be reported when no wizard is loaded; they are then ignored.
void frmDisplay::addWizardDeviceChoice(const QString& device) {
    if (wizard_)
        wizard_->Combo1->addItem(device);
}

// The settings panel.

std::int16_t frmDisplay::savedModemChoice() const {
    return static_cast<std::int16_t>(settings_->record().voiceModemChoice());
}
// Reads the panel's record, not its text box, as do the other getters here that go through
// record().
QString frmDisplay::phoneNumberText() const {
    return settings_->record().phoneNumber();
}
QString frmDisplay::pagerPasswordText() const {
    return settings_->record().incomingAccessCode();
}
QString frmDisplay::voiceRepeatText() const {
    return settings_->record().repeatVoiceTimes();
}
QString frmDisplay::countDownText() const {
    return settings_->record().countDownSeconds();
}
// Changes only the text on the panel; countDownText goes on reading the record.
void frmDisplay::setCountDownText(const QString& text) {
    settings_->Text3->setText(text);
}
// Prompts such as "Select Modem" are set as edit text and leave the index at -1, so they don't
// count as a choice.
bool frmDisplay::modemChosen() const {
    return settings_->Combo2->currentIndex() >= 0;
}
bool frmDisplay::recordActivities() const {
    return settings_->record().recordActivities();
}
QString frmDisplay::VoipPortText() const {
    return settings_->record().viewerPortText();
}
bool frmDisplay::AudioEnable() const {
    return settings_->record().audioEnabled();
}
QString frmDisplay::PasswordText() const {
    return settings_->record().loginPassword();
}
QString frmDisplay::loginNameText() const {
    return settings_->record().loginName();
}
void frmDisplay::setPanelEnabled(bool enabled) {
    settings_->setEnabled(enabled);
}
void frmDisplay::hideControlTab() {
    settings_->hide();
}

// The window.

void frmDisplay::showCameraIndicators(std::int16_t camera, const QString& name) {
    CameraIndicatorRow* ind = indicators(camera);
    if (!ind)
        return;
    ind->LedLabel->setText(name);
    // The lamps are switched off before they are shown, so a row doesn't appear with an old state.
    for (IndicatorLamp* lamp : {ind->ImgPower, ind->ImgRec, ind->ImgAlert})
        lamp->setLamp(IconOff);
    ind->LedLabel->show();
    for (IndicatorLamp* lamp : {ind->ImgPower, ind->ImgRec, ind->ImgAlert})
        lamp->show();
}

void frmDisplay::setAlertIcon(int camera, const QString& icon) {
    if (CameraIndicatorRow* ind = indicators(camera))
        ind->ImgAlert->setLamp(icon);
}

void frmDisplay::setRecordIcon(int camera, const QString& icon) {
    if (CameraIndicatorRow* ind = indicators(camera))
        ind->ImgRec->setLamp(icon);
}

void frmDisplay::setPowerIcon(std::int16_t camera, const QString& icon) {
    if (CameraIndicatorRow* ind = indicators(camera))
        ind->ImgPower->setLamp(icon);
}

// Only the exact name "Stopd" gives the stop look; any other name gives the start look. The two
// captions differ in length, hence the new size.
void frmDisplay::setStartButtonIcon(const QString& resource) {
    const bool stop = resource == QStringLiteral("Stopd");
    Start_Button->setPicture(stop ? QStringLiteral("Stopd") : QStringLiteral("Startd"));
    Start_Button->setText(stop ? QStringLiteral("Stop") : QStringLiteral("Start Detect Now"));
    Start_Button->resize(Start_Button->sizeHint());
}

// Qt stacks override cursors, so every call with true needs its own call with false. After two
// calls with true, one with false still leaves the wait cursor.
void frmDisplay::setBusyPointer(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void frmDisplay::beep() {
    QApplication::beep();
}

// The layout.

double frmDisplay::TwipsPerPixelX() const {
    // An inch has 1440 twips: 96 dpi gives 15 twips a pixel, 144 dpi gives 10.
    return 1440.0 / logicalDpiX();
}

double frmDisplay::TwipsPerPixelY() const {
    return 1440.0 / logicalDpiY();
}

// A camera without a worker counts as not enabled.
bool frmDisplay::cameraEnabled(int camera) const {
    const engine::cCheck* worker = CameraWorker(camera);
    return worker && worker->isEnable();
}

// For a 320 by 240 picture the width is 350. The height is 240 + 30 + 26 + 44 = 340 plus the
// measured menu and caption heights.
QSize frmDisplay::laidOutSize() const {
    const engine::CaptureSize& capture = system_->cameras().captureSize();
    return {capture.width() + 30, capture.height() + 30 + MenuHeight() + CaptionHeight() +
                                      Frame5->height() + FrameBan->height()};
}

// Fits the window to the picture: the width is fixed at the needed value, while the height may be
// larger but not smaller.
void frmDisplay::Myresize() {
    if (isMinimized() || isMaximized() || !layoutFlag_)
        return;
    if (!cameraEnabled(0)) { // the system has camera 0 only
        // Without a picture the window takes any size it is given.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        return;
    }
    // The size calls below raise resize events that come back into this method. With the flag down
    // those nested calls return at once.
    layoutFlag_ = false;
    const QSize need = laidOutSize();
    // The window manager's own sizing keeps to the picture's width and least height as well.
    setMaximumWidth(QWIDGETSIZE_MAX);
    // The old maximum width was lifted first, since going from a 350 to a 670 pixel layout would
    // otherwise put the minimum above the maximum.
    setMinimumSize(need);
    setMaximumWidth(need.width());
    resize(need.width(), std::max(height(), need.height()));
    layoutFlag_ = true;
    // resizeEvent leaves the placing to this method while camera 0 is enabled, so it has to happen
    // here, once the final size is known.
    placeParts();
}

// Moves the children but never sizes the window, so it can be called from a resize. The order
// matters: the panel is placed last because it lies between the banner and the start button.
void frmDisplay::placeParts() {
    const engine::CaptureSize& capture = system_->cameras().captureSize();
    const int W = width();
    // The video window, and the renderer's picture within it (placed far outside at first).
    videoArea_->setGeometry(Margin, Margin + FrameBan->y() + FrameBan->height(), capture.width(),
                            capture.height());
    // Only direct children are stretched over the area; widgets nested deeper belong to their own
    // parents' layout.
    for (QWidget* video : videoArea_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        video->setGeometry(0, 0, capture.width(), capture.height());

    Frame5->setGeometry(Margin, Frame5->y(), W - 2 * Margin, Frame5->height());
    FrameBan->setGeometry(Margin, FrameBan->y(), W - 2 * Margin, FrameBan->height());
    // The window buttons and the status line are placed in twips.
    const double tpp = TwipsPerPixelX();
    const double exitWidth = Butt[0]->width() * tpp;
    const double minWidth = Butt[1]->width() * tpp;
    // With a strip of 330 pixels and 22 pixel buttons at 96 dpi, exitLeft is 4950 - 330 - 10 =
    // 4610 twips, pixel 307, and minLeft is 4610 - 330 - 69 = 4211, pixel 281.
    const double exitLeft = Frame5->width() * tpp - exitWidth - 10;
    const double minLeft = exitLeft - minWidth - 69;
    Butt[0]->move(roundedPixels(exitLeft / tpp), Butt[0]->y());
    Butt[1]->move(roundedPixels(minLeft / tpp), Butt[1]->y());
    // The status line ends where the minimize button begins. In a very narrow window the
    // difference turns negative and is held at 0.
    Label5->resize(std::max(0, roundedPixels((minLeft - Label5->x() * tpp) / tpp)),
                   Label5->height());

    placeBorderImages();
    Start_Button->resize(Start_Button->sizeHint());
    // Below the picture, and at the foot of a taller window.
    const int foot = height() - BorderWidth - 2 - Start_Button->height();
    // QRect's bottom() is the last row inside the rectangle, so the added 1 gives the first row
    // below it and 4 is the gap. A picture at y 86 with height 240 puts the button at 330 or
    // lower.
    Start_Button->move(Margin, std::max(videoArea_->geometry().bottom() + 1 + 4, foot));
    placeControlTab();
    update();
}

void frmDisplay::placeBorderImages() {
    const int W = width();
    const int H = height();
    constexpr int B = BorderWidth;
    leftup->move(0, 0);
    upperPic->setGeometry(B, 0, W - 2 * B, B);
    rightup->move(W - B, 0);
    rightPic->setGeometry(W - B, B, B, H - 2 * B);
    rightdown->move(W - B, H - B);
    DownPic->setGeometry(B, H - B, W - 2 * B, B);
    leftdown->move(0, H - B);
    leftpic->setGeometry(0, B, B, H - 2 * B);
}

// Needs the banner and the start button in their final places, as the panel may use only the space
// between them.
void frmDisplay::placeControlTab() {
    const int top = FrameBan->y() + FrameBan->height() + 4;
    const int bottom = Start_Button->y() - 4;
    // Comes before sizeHint is read, because captions can change the size the panel wants. A 500
    // pixel window gives 500 - 20 = 480 and shows them; 499 doesn't.
    settings_->setSideBarCaptions(width() - 2 * Margin >= WideControlTab);
    const QSize wanted = settings_->sizeHint();
    const int panelWidth = std::min(wanted.width(), width() - 2 * Margin);
    // A panel too tall for the gap is cut to it, and a gap below zero gives height 0.
    // ARButton8_Click compares this height with the wanted one to decide how far the window must
    // grow.
    const int panelHeight = std::max(std::min(wanted.height(), bottom - top), 0);
    settings_->setGeometry(width() / 2 - panelWidth / 2, top, panelWidth, panelHeight);
    settings_->raise();
}

// The least size is checked on this window, while the mask goes to TheForm. Resizing comes first
// so that the region is cut for the final size.
void frmDisplay::ShapeTheForm(QWidget& TheForm) {
    const QSize least(roundedPixels(LeastWidthTwips / TwipsPerPixelX()),
                      roundedPixels(LeastHeightTwips / TwipsPerPixelY()));
    if (width() < least.width() || height() < least.height())
        resize(size().expandedTo(least));
    TheForm.setMask(roundedWindowRegion(TheForm.size()));
}

// Toggles the settings panel. If the panel wants 300 pixels and gets 240, a window of 400 grows to
// 460, and hiding the panel brings it back to 400. If the user has sized the window to 500
// meanwhile, it stays at 500.
void frmDisplay::ARButton8_Click() {
    if (settings_->isVisible()) {
        settings_->hide();
        // The height the panel took goes back, unless the window was sized since.
        if (panelGrewTo_ == height() && !isMaximized() && !isMinimized())
            resize(width(), height() - panelGrowth_);
        panelGrowth_ = 0;
        panelGrewTo_ = -1;
        if (cameraEnabled(0))
            videoArea_->show();
        return;
    }
    // Placed while still hidden, so its height shows how much of the panel fits the present
    // window.
    placeControlTab();
    // A window too low for the whole panel grows; the layout keeps a taller window.
    const int shortfall = settings_->sizeHint().height() - settings_->height();
    if (shortfall > 0 && !isMaximized() && !isMinimized()) {
        const int before = height();
        resize(width(), height() + shortfall);
        // Records the growth that really took place, not the shortfall, since size limits may
        // allow less.
        panelGrowth_ = height() - before;
        panelGrewTo_ = height();
    }
    settings_->show();
    // The picture is hidden while the panel lies over it and comes back when the panel closes.
    // Without an enabled camera the area is left as it is.
    if (cameraEnabled(0))
        videoArea_->hide();
}

void frmDisplay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Myresize();
    // Without an enabled camera the window keeps its size; its parts still follow it.
    if (!cameraEnabled(0))
        placeParts();
    // A mask doesn't follow the window's size, so the rounded shape is cut again after every
    // resize.
    setMask(roundedWindowRegion(size()));
    drag_->windowResized();
}

void frmDisplay::mousePressEvent(QMouseEvent* event) {
    // The body and the status line drag the window.
    drag_->begin(this, {}, event->globalPosition());
    event->accept();
}

// Colours the widgets that exist when it runs, so it has to follow buildLayout.
void frmDisplay::ApplyColorScheme() {
    const QColor light = QApplication::palette().color(QPalette::Light);
    setColour(this, QPalette::Window, WindowColour);
    setAutoFillBackground(true);
    for (QWidget* control : findChildren<QWidget*>()) {
        // findChildren also returns the contents of dialogs whose parent is this window, such as
        // the wizard. They have a window of their own and keep their colours.
        if (control->window() != this)
            continue;
        if (auto* label = qobject_cast<QLabel*>(control)) {
            setColour(label, QPalette::WindowText, light);
            label->setAutoFillBackground(false);
        } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
            setColour(box, QPalette::WindowText, light);
            setColour(box, QPalette::Window, WindowColour);
            box->setBackgroundRole(QPalette::Window); // a button fills with its button colour
            box->setAutoFillBackground(true);
        } else if (auto* button = qobject_cast<PictureButton*>(control)) {
            button->setBackColor(WindowColour);
            button->setBackColorOnMouse(WindowColour);
        }
    }
    // The panel, the strip and the pages match none of the types in the loop, so they get their
    // colours here.
    setColour(settings_, QPalette::Window, WindowColour);
    setColour(Frame5, QPalette::Window, WindowColour);
    for (QFrame* page : settings_->sf) {
        setColour(page, QPalette::WindowText, light);
        setColour(page, QPalette::Window, WindowColour);
    }
}

void frmDisplay::Cam_Click(int camera) {
    frmSet* form = frmSets(camera);
    if (!form)
        return;
    // Placed once shown, at the size its showing gave it, in the same turn of the event loop.
    form->show();
    const QScreen* where = screen();
    // If the window has no screen, its own frame stands in for the available area.
    const QRect available = where ? where->availableGeometry() : frameGeometry();
    const QRect start(Start_Button->mapToGlobal(QPoint()), Start_Button->size());
    form->move(besideWindow(frameGeometry(), form->frameGeometry().size(), available, start));
}

void frmDisplay::showSensorWindow() {
    services_.x10.showWindow();
}

// Stops the video timer while the wizard is open. Cancelling restarts it through enableVideoTimer;
// finishing goes through ReloadSetting. show returns at once, so SkipChoiceWebcam sets the
// starting page right after it.
void frmDisplay::showWizard() {
    system_->cameras().setVideoTimerEnabled(false);
    centreInAvailableArea(*wizard_);
    wizard_->show();
    wizard_->SkipChoiceWebcam();
}

// A RuntimeError from the voice service becomes a status line on the panel, so the window keeps
// running without voice calls.
void frmDisplay::showModemDialog() {
    try {
        services_.voice.ShowModemDialog(static_cast<std::int32_t>(winId()));
    } catch (const common::RuntimeError& e) {
        settings_->SetStatusText(QStringLiteral("Voice calls are not available: ") + e.text());
    }
}

// Goes through closeEvent, so the system may still refuse.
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
