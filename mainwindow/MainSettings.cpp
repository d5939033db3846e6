#include "mainwindow/MainSettings.h"

#include "callsviewing/RemoteListener.h"
#include "common/Conversions.h"
#include "common/RuntimeError.h"
#include "engine/CaptureSize.h"
#include "mainwindow/CaptureCompressorChoice.h"
#include "mainwindow/VoipPortBoxes.h"
#include "mainwindow/frmSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace mainwindow {

namespace {
const QString SelectModem = QStringLiteral("Select Modem");

template <typename Widget> Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLineEdit* textBox(const char* name, int maxLength = 0) {
    auto* box = named(new QLineEdit, name);
    if (maxLength > 0)
        installTyping(box, KeyRule::AnyCharacter, maxLength);
    return box;
}

QWidget* page(std::initializer_list<std::pair<QString, QWidget*>> rows) {
    auto* widget = new QWidget;
    auto* layout = new QFormLayout(widget);
    for (const auto& [caption, control] : rows) {
        if (caption.isEmpty())
            layout->addRow(control);
        else
            layout->addRow(caption, control);
    }
    return widget;
}

bool storedCheck(const QString& text, std::int16_t fallback) {
    return storedInt16(text, fallback) != 0;
}
} // namespace

MainSettings::MainSettings(platform::settings::SettingsStore& store, MainSettingsHost& host,
                           const InstallationSettings& installation, const QString& appFolder,
                           QWidget* parent)
    : QTabWidget(parent), settings_(store), host_(host), installation_(installation),
      appFolder_(appFolder) {
    setObjectName(QStringLiteral("ControlTab"));
    addTab(buildCountDownPage(), QStringLiteral("Count Down"));
    addTab(buildLoginPage(), QStringLiteral("Login Setting"));
    addTab(buildVoicePhonePage(), QStringLiteral("Voice Phone"));
    addTab(buildDataBasePage(), QStringLiteral("DataBase Location"));
    addTab(buildAudioPage(), QStringLiteral("Audio Setting"));
    addTab(buildViewerPage(), QStringLiteral("Viewer Setting"));
}

NumericBox* MainSettings::addNumericBox(QLineEdit* box, int maxLength, NumberRange range) {
    auto* numeric = new NumericBox(box, maxLength, std::move(range));
    numericBoxes_.push_back(numeric);
    return numeric;
}

QWidget* MainSettings::buildCountDownPage() {
    Text3 = textBox("Text3");
    addNumericBox(Text3, 4, {2, 1000, QStringLiteral("2")});
    Check5 = named(new QCheckBox(QStringLiteral("Record Activities")), "Check5");
    connect(Check5, &QCheckBox::pressed, this, [this] { Check5_MouseDown(); });
    return page({{QStringLiteral("Count down"), Text3}, {QString(), Check5}});
}

QWidget* MainSettings::buildLoginPage() {
    Combo1 = named(new QComboBox, "Combo1");
    Combo1->setEditable(true);
    login_name = textBox("login_name", 45);
    password = textBox("password");
    password->setEchoMode(QLineEdit::Password);
    installTyping(password, KeyRule::Digits, 8);
    Text6 = textBox("Text6");
    Text6->setText(QStringLiteral("42028"));
    addNumericBox(Text6, 5, {1, 99999, QStringLiteral("7095")});
    Check6 = named(new QCheckBox(QStringLiteral("Use Dial up network")), "Check6");
    Check6->installEventFilter(this);
    return page({{QStringLiteral("I S P"), Combo1},
                 {QStringLiteral("User ID"), login_name},
                 {QStringLiteral("Password"), password},
                 {QStringLiteral("Server Port number"), Text6},
                 {QString(), Check6}});
}

QWidget* MainSettings::buildVoicePhonePage() {
    // The list shows "Select Modem" while no modem is chosen; the user only picks from it.
    Combo2 = named(new QComboBox, "Combo2");
    Combo2->setEditable(true);
    Combo2->lineEdit()->setReadOnly(true);
    Combo2->setInsertPolicy(QComboBox::NoInsert);
    Text13 = textBox("Text13", 30);
    Text15 = textBox("Text15");
    Text15->setEchoMode(QLineEdit::Password);
    addNumericBox(Text15, 5, {0, 99999, installation_.IncomingAccessCode});
    Text1 = textBox("Text1");
    addNumericBox(Text1, 3, {0, 99, QStringLiteral("16")});
    Check1 = named(new QCheckBox(QStringLiteral("Receive Incoming call")), "Check1");
    connect(Check1, &QCheckBox::clicked, this, [this] { Check1_MouseUp(); });
    connect(Combo2, &QComboBox::currentIndexChanged, this, [this] { Combo2_Click(); });
    Bar = named(new QLabel, "Bar");
    for (QLineEdit* box : {Text13, Text15})
        box->installEventFilter(this);

    auto* repeat = new QWidget;
    auto* repeatLine = new QHBoxLayout(repeat);
    repeatLine->setContentsMargins(0, 0, 0, 0);
    repeatLine->addWidget(Text1);
    repeatLine->addWidget(new QLabel(QStringLiteral("times")));
    return page({{QStringLiteral("Voice modem"), Combo2},
                 {QStringLiteral("Phone #"), Text13},
                 {QStringLiteral("Password"), Text15},
                 {QStringLiteral("Repeat Voice"), repeat},
                 {QString(), Check1},
                 {QString(), Bar}});
}

QWidget* MainSettings::buildDataBasePage() {
    Text2 = textBox("Text2");
    return page({{QStringLiteral("Picture folder"), Text2}});
}

QWidget* MainSettings::buildAudioPage() {
    Check3 = named(new QCheckBox(QStringLiteral("Audio Enable")), "Check3");
    Combo4 = named(new QComboBox, "Combo4");
    Combo4->addItems({QStringLiteral("NTSC"), QStringLiteral("NTSC_J"), QStringLiteral("PAL_M"),
                      QStringLiteral("PAL_N"), QStringLiteral("SECAM")});
    Combo4->setCurrentIndex(-1);
    Combo3 = named(new QComboBox, "Combo3");
    Combo3->setEditable(true);
    Combo3->lineEdit()->setReadOnly(true);
    Combo3->setInsertPolicy(QComboBox::NoInsert);
    Combo3->addItems(engine::CaptureSize::sizeListTexts());
    Combo3->setCurrentIndex(-1);
    Combo3->setEditText(engine::CaptureSize::sizeListInitialText());
    ARButton5 = named(new QPushButton(QStringLiteral("Compress Codec")), "ARButton5");
    connect(ARButton5, &QPushButton::clicked, this, [this] { ARButton5_Click(); });
    return page({{QString(), Check3},
                 {QStringLiteral("Video standard"), Combo4},
                 {QStringLiteral("Capture size"), Combo3},
                 {QString(), ARButton5}});
}

QWidget* MainSettings::buildViewerPage() {
    Check2 = named(new QCheckBox(QStringLiteral("Allow Remote Connect")), "Check2");
    Text7 = textBox("Text7");
    addNumericBox(Text7, 2, {1, 99, QStringLiteral("99")});
    VoipPort0 = textBox("VoipPort0");
    VoipPort1 = textBox("VoipPort1");
    new VoipPortBoxes(VoipPort0, VoipPort1, this);
    Label7_0 = named(new QLabel(QStringLiteral("Video Channel")), "Label7_0");
    VoipPassword0 = textBox("VoipPassword0", 20);
    VoipPassword0->setEchoMode(QLineEdit::Password);
    // The viewer password is never loaded: every start offers the installation's default.
    VoipPassword0->setText(installation_.ViewerPassword);

    auto* widget = page({{QString(), Check2},
                         {QStringLiteral("Max. number of Remote Connect"), Text7},
                         {QStringLiteral("Audio Channel"), VoipPort1},
                         {QStringLiteral("Connect password"), VoipPassword0}});
    static_cast<QFormLayout*>(widget->layout())->insertRow(2, Label7_0, VoipPort0);
    return widget;
}

bool MainSettings::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // The window coming back to the front returns the focus without the user moving it;
        // only that would tick the dial-up box with no click to toggle it back.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool moved = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        try {
            if (watched == Check6 && moved)
                Check6_GotFocus();
            else if (watched == Text13 || watched == Text15)
                // After the box has placed its cursor for the click that gave the focus.
                QMetaObject::invokeMethod(static_cast<QLineEdit*>(watched), &QLineEdit::selectAll,
                                          Qt::QueuedConnection);
        } catch (const std::exception&) {
            // A focus change never fails.
        }
    }
    return QTabWidget::eventFilter(watched, event);
}

void MainSettings::LoadMainSettings() {
    Combo1->setEditText(settings_.get(QStringLiteral("isp")));
    login_name->setText(settings_.get(QStringLiteral("login")));
    password->setText(settings_.getSecret(QStringLiteral("psw")));
    Text2->setText(settings_.get(QStringLiteral("DBpath"), appFolder_));
    Text3->setText(settings_.get(QStringLiteral("start_detect"), QStringLiteral("2")));
    Check2->setChecked(storedCheck(settings_.get(QStringLiteral("RemoteAllow"), "1"), 1));
    Text7->setText(settings_.get(QStringLiteral("MaxConnect"), QStringLiteral("99")));
    Check1->setChecked(storedCheck(settings_.get(QStringLiteral("check1"), "1"), 1));
    Check3->setChecked(storedCheck(settings_.get(QStringLiteral("check3"), "0"), 0));
    Check5->setChecked(storedCheck(settings_.get(QStringLiteral("check5"), "0"), 0));
    Check6->setChecked(storedCheck(settings_.get(QStringLiteral("check6"), "0"), 0));
    Text13->setText(settings_.get(QStringLiteral("voicephone1")));
    Text15->setText(
        settings_.getSecret(QStringLiteral("voicephone2"), installation_.IncomingAccessCode));
    Text1->setText(settings_.get(QStringLiteral("repeatvoice"), QStringLiteral("16")));
    const std::int16_t size = storedInt16(settings_.get(QStringLiteral("VideoSize"), "-1"), -1);
    if (size >= 0 && size < Combo3->count())
        Combo3->setCurrentIndex(size);
}

std::int16_t MainSettings::captureSizeChoice() const {
    return static_cast<std::int16_t>(Combo3->currentIndex());
}

void MainSettings::applyPortRule() {
    // The port boxes' own rule, as when the video box loses the focus.
    QFocusEvent leave(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(VoipPort0, &leave);
}

void MainSettings::applyNumericRanges() {
    for (NumericBox* box : numericBoxes_)
        box->apply();
    applyPortRule();
}

void MainSettings::SaveMainSettings() {
    applyNumericRanges();
    settings_.save(QStringLiteral("Signal"), QString::number(Combo4->currentIndex()));
    settings_.save(QStringLiteral("isp"), Combo1->currentText());
    settings_.save(QStringLiteral("login"), login_name->text());
    settings_.saveSecret(QStringLiteral("psw"), password->text());
    settings_.save(QStringLiteral("redial"), Text6->text());
    settings_.save(QStringLiteral("DBpath"), Text2->text());
    settings_.save(QStringLiteral("start_detect"), Text3->text());
    settings_.save(QStringLiteral("RemoteAllow"), common::boolDigit(Check2->isChecked()));
    settings_.save(QStringLiteral("MaxConnect"), Text7->text());
    settings_.save(QStringLiteral("RemotePort0"), VoipPort0->text());
    settings_.saveSecret(QStringLiteral("RemotePw0"), VoipPassword0->text());
    settings_.save(QStringLiteral("CompressCodec"), QStringLiteral("0"));
    settings_.save(QStringLiteral("check1"), common::boolDigit(Check1->isChecked()));
    settings_.save(QStringLiteral("check3"), common::boolDigit(Check3->isChecked()));
    settings_.save(QStringLiteral("check5"), common::boolDigit(Check5->isChecked()));
    settings_.save(QStringLiteral("check6"), common::boolDigit(Check6->isChecked()));
    settings_.save(QStringLiteral("voicemodem"), QString::number(Combo2->currentIndex()));
    settings_.save(QStringLiteral("repeatvoice"), Text1->text());
    settings_.save(QStringLiteral("voicephone1"), Text13->text());
    settings_.saveSecret(QStringLiteral("voicephone2"), Text15->text());
    settings_.save(QStringLiteral("VideoSize"), QString::number(Combo3->currentIndex()));
}

void MainSettings::ReloadSetting() {
    Text3->setText(settings_.get(QStringLiteral("start_detect"), QStringLiteral("2")));
    if (frmSet* camera = host_.cameraSettings(0)) {
        camera->Text5->setText(settings_.get(QStringLiteral("alarm_again0"), QStringLiteral("10")));
        camera->Check2->setChecked(storedCheck(settings_.get(QStringLiteral("check20"), "0"), 0));
    }
    Text13->setText(settings_.get(QStringLiteral("voicephone1")));
    host_.enableVideoTimer();
    const std::int16_t modem = storedInt16(settings_.get(QStringLiteral("voicemodem"), "-1"), -1);
    if (modem == -1) {
        Combo2->setCurrentIndex(-1);
        Combo2->setEditText(SelectModem);
    } else if (Combo2->count() > 0) {
        Combo2->setCurrentIndex(modem >= 0 && modem < Combo2->count() ? modem : 0);
    }
}

void MainSettings::LoadRemotePort() {
    VoipPort0->setText(settings_.get(QStringLiteral("RemotePort0"), QStringLiteral("6000")));
    applyPortRule();
}

void MainSettings::Check1_MouseUp() {
    try {
        const int entry = Combo2->currentIndex();
        if (entry < 0)
            throw std::out_of_range("no modem chosen");
        host_.InitModem(Combo2->itemData(entry, LineDeviceRole).toInt(), Check1->isChecked());
    } catch (const std::exception&) {
        host_.ShowMess(QStringLiteral("Warning: May not allow switching !! "));
    }
}

// Opens the chosen modem; a control library that cannot be used leaves the program without
// calls and says why.
void MainSettings::Combo2_Click() {
    const int entry = Combo2->currentIndex();
    if (entry < 0)
        return;
    try {
        SetStatusText(
            host_.InitModem(Combo2->itemData(entry, LineDeviceRole).toInt(), Check1->isChecked()));
    } catch (const common::RuntimeError& e) {
        SetStatusText(QStringLiteral("Voice calls are not available: ") + e.text());
    }
}

void MainSettings::SetStatusText(const QString& text) {
    Bar->setText(text);
}

void MainSettings::ARButton5_Click() {
    ChooseVideoCompressor(appFolder_, *compressorDialog_, window());
}

void MainSettings::Check5_MouseDown() {
    host_.ShowMess(QStringLiteral("Record Norvik activities to file Sentiv.log"));
}

void MainSettings::Check6_GotFocus() {
    if (!Check6->isChecked() && Combo1->count() == 0) {
        host_.ShowMess(QStringLiteral("No Dialup Account available."));
        Check6->setChecked(true);
    } else if ((!Check6->isChecked() && login_name->text().isEmpty()) ||
               password->text().isEmpty()) {
        Check6->setChecked(true);
        host_.ShowMess(QStringLiteral("Enter login name and password."));
    }
}

} // namespace mainwindow
