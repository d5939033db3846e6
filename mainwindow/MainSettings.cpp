#include "mainwindow/MainSettings.h"

#include "callsviewing/RemoteListener.h"
#include "common/Conversions.h"
#include "common/ErrorGuards.h"
#include "common/RuntimeError.h"
#include "engine/CaptureSize.h"
#include "mainwindow/CaptureCompressorChoice.h"
#include "mainwindow/FormHelpers.h"
#include "mainwindow/IndicatorLamp.h"
#include "mainwindow/PictureButton.h"
#include "mainwindow/PortBox.h"
#include "mainwindow/RecordBinding.h"
#include "mainwindow/frmSet.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <optional>

namespace mainwindow {

namespace {
const QString SelectModem = QStringLiteral("Select Modem");

// Returns the widget with its own type, so that creating it, naming it and storing it in a member
// fit into one expression.
template <typename Widget> Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Builds a form from pairs of caption and control. A pair with an empty caption gives its control
// the full width of both columns. The layout makes the controls children of the new widget, so
// they are destroyed along with it.
QWidget* page(std::initializer_list<std::pair<QString, QWidget*>> rows) {
    auto* widget = new QWidget;
    auto* layout = new QFormLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    // A narrow window puts the caption above its box.
    layout->setRowWrapPolicy(QFormLayout::WrapLongRows);
    for (const auto& [caption, control] : rows) {
        if (caption.isEmpty())
            layout->addRow(control);
        else
            layout->addRow(caption, control);
    }
    return widget;
}

} // namespace

MainSettings::MainSettings(platform::settings::SettingsStore& store,
                           SettingsPanelMainWindowLink& host,
                           const InstallationSettings& installation, const QString& appFolder,
                           platform::ui::Dialogs& dialogs, QWidget* parent)
    : QFrame(parent), store_(store), host_(host), installation_(installation),
      appFolder_(appFolder), dialogs_(dialogs), record_(installation, appFolder) {
    setObjectName(QStringLiteral("ControlTab"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);

    auto* pageArea = new QWidget;
    pages_ = new QStackedLayout(pageArea);
    for (int index = 0; index < PageCount; ++index) {
        sf[static_cast<std::size_t>(index)] = new QFrame;
        pages_->addWidget(sf[static_cast<std::size_t>(index)]);
    }
    addPage(0, QStringLiteral("Indicator"), buildIndicatorPage());
    addPage(1, QStringLiteral("Count Down"), buildCountDownPage(), 0);
    addPage(2, QStringLiteral("Login Setting"), buildLoginPage(), 1);
    addPage(3, QStringLiteral("Voice Phone"), buildVoicePhonePage(), 2);
    addPage(4, QStringLiteral("DataBase Location"), buildDataBasePage());
    addPage(5, QStringLiteral("Audio Setting"), buildAudioPage(), 3);
    addPage(6, QStringLiteral("About"), buildAboutPage());
    addPage(7, QStringLiteral("Viewer Setting"), buildViewerPage(), 4);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(buildSideBar());
    layout->addWidget(pageArea, 1);
    showPage(0);
    bindRecord();
}

QLineEdit* MainSettings::textBox(const char* name) {
    return named(new QLineEdit, name);
}

QLineEdit* MainSettings::freeTextBox(const char* name) {
    QLineEdit* box = textBox(name);
    const int maxLength = keyShownBy(record_, *box).maxLength;
    if (maxLength > 0)
        installTyping(box, KeyRule::AnyCharacter, maxLength);
    return box;
}

void MainSettings::bindRecord() {
    binding_ = new RecordBinding(record_, this);
    binding_->bindControls(*this);
    {
        // The modem list is filled later; choosing from it is the user's.
        const QSignalBlocker quiet(Combo2);
        binding_->show();
    }
    showAudioPort();
}

// A page number outside the range changes nothing, so the page shown before stays up.
void MainSettings::showPage(int page) {
    if (page < 0 || page >= PageCount)
        return;
    for (QFrame* other : sf)
        other->hide();
    pages_->setCurrentIndex(page);
    sf[static_cast<std::size_t>(page)]->show();
    currentPage_ = page;
    // Sets the buttons again even when the page does not change: a click on the button of the
    // current page has just unchecked it, and this checks it again. On the two window buttons,
    // which are not checkable, setChecked has no effect.
    for (int index = 0; index < SideBarCount; ++index)
        Sb[static_cast<std::size_t>(index)]->setChecked(index == page);
}

// Buttons 4 and 8 open windows through the host and leave the current page alone. For the others
// the button index is the page number, so page 4 has no side bar button that leads to it.
void MainSettings::Sb_Click(int index) {
    if (index == 4)
        host_.showSensorWindow();
    else if (index == 8)
        host_.showWizard();
    else
        showPage(index);
}

void MainSettings::setSideBarCaptions(bool shown) {
    for (PictureButton* button : Sb)
        button->setCaptionPlace(shown ? PictureButton::CaptionPlace::Beside
                                      : PictureButton::CaptionPlace::Hidden);
}

QWidget* MainSettings::buildSideBar() {
    struct Entry {
        const char* picture;
        const char* caption;
    };
    // The order counts: an entry's position is the index that Sb_Click receives and, for the page
    // buttons, the number of the page to show. Moving an entry means changing the pages and the
    // special cases 4 and 8 as well.
    static constexpr std::array<Entry, SideBarCount> entries = {{
        {"Indicator", "Indicator"},
        {"CountDown", "Count Down Setting"},
        {"Login", "Login Setting"},
        {"VoicePhone", "Voice Phone"},
        {"Sensor", "Sensor Setting"},
        {"Audio", "Audio setting"},
        {"About", "About"},
        {"Remote", "Remote Setting"},
        {"Wizard", "Wizard"},
    }};
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("SideBar"));
    // A narrow window cuts the page, never the side bar.
    bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    for (int index = 0; index < SideBarCount; ++index) {
        const Entry& entry = entries[static_cast<std::size_t>(index)];
        auto* button = new PictureButton(QLatin1String(entry.picture), QLatin1String(entry.caption),
                                         {20, 20}, PictureButton::CaptionPlace::Beside, bar);
        button->setObjectName(QStringLiteral("Sb%1").arg(index));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The page buttons show which page is up; the window buttons open windows.
        button->setCheckable(index != 4 && index != 8);
        // The index is captured by value because the loop variable is gone by the time a button is
        // clicked.
        connect(button, &QAbstractButton::clicked, this, [this, index] { Sb_Click(index); });
        Sb[static_cast<std::size_t>(index)] = button;
        column->addWidget(button);
    }
    column->addStretch();
    return bar;
}

// Fills a frame that the constructor has already put into the stack: a heading line, the content,
// and a stretch that keeps a short page at the top. A negative helpButton gives a heading without
// a button. Any other number picks both the slot in Command3 and the anchor in Command3_Click, so
// it must stay below HelpButtonCount.
QFrame* MainSettings::addPage(int index, const QString& title, QWidget* content, int helpButton) {
    QFrame* frame = sf[static_cast<std::size_t>(index)];
    frame->setObjectName(QStringLiteral("sf%1").arg(index));
    frame->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(8, 4, 4, 4);
    auto* heading = new QHBoxLayout;
    auto* caption = named(new QLabel(title), "PageTitle");
    QFont bold = caption->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    caption->setFont(bold);
    heading->addWidget(caption, 1);
    if (helpButton >= 0) {
        auto* help = new PictureButton(QStringLiteral("WebHelp"), QStringLiteral("Help"), {16, 16},
                                       PictureButton::CaptionPlace::Beside);
        help->setObjectName(QStringLiteral("Command3_%1").arg(helpButton));
        connect(help, &QAbstractButton::clicked, this,
                [this, helpButton] { Command3_Click(helpButton); });
        Command3[static_cast<std::size_t>(helpButton)] = help;
        heading->addWidget(help);
    }
    layout->addLayout(heading);
    layout->addWidget(content);
    layout->addStretch();
    return frame;
}

// Makes one label and three lamps for each element of indicators. The object names carry no row
// number, so a row's widgets are told apart through indicators, not by name. LedLabel gets no text
// here.
QWidget* MainSettings::buildIndicatorPage() {
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    for (CameraIndicatorRow& row : indicators) {
        row.LedLabel = named(new QLabel, "LedLabel");
        row.ImgPower = named(new IndicatorLamp(QStringLiteral("Device")), "ImgPower");
        row.ImgRec = named(new IndicatorLamp(QStringLiteral("Record")), "ImgRec");
        row.ImgAlert = named(new IndicatorLamp(QStringLiteral("Alert")), "ImgAlert");
        auto* lamps = new QHBoxLayout;
        lamps->addWidget(row.ImgPower);
        lamps->addWidget(row.ImgRec);
        lamps->addWidget(row.ImgAlert);
        lamps->addStretch();
        layout->addWidget(row.LedLabel);
        layout->addLayout(lamps);
    }
    return widget;
}

NumericBox* MainSettings::addNumericBox(QLineEdit* box) {
    auto* numeric = new NumericBox(box, keyShownBy(record_, *box));
    numericBoxes_.push_back(numeric);
    return numeric;
}

PortBox* MainSettings::addPortBox(QLineEdit* box) {
    const engine::SettingKey& entry = keyShownBy(record_, *box);
    auto* port = new PortBox(box, entry.minimum, entry.maximum, entry.fallback,
                             [this](const QString& why) { host_.ShowMess(why); });
    portBoxes_.push_back(port);
    return port;
}

QWidget* MainSettings::buildCountDownPage() {
    Text3 = textBox("Text3");
    addNumericBox(Text3);
    Check5 = named(new QCheckBox(QStringLiteral("Record Activities")), "Check5");
    connect(Check5, &QCheckBox::pressed, this, [this] { Check5_MouseDown(); });
    ARButton3 = named(new PictureButton(QStringLiteral("ViewLog"), QStringLiteral("View Log"),
                                        {20, 20}, PictureButton::CaptionPlace::Beside),
                      "ARButton3");
    connect(ARButton3, &QAbstractButton::clicked, this, [this] { ARButton3_Click(); });
    return page(
        {{QStringLiteral("Count down"), Text3}, {QString(), Check5}, {QString(), ARButton3}});
}

QWidget* MainSettings::buildLoginPage() {
    Combo1 = named(new QComboBox, "Combo1");
    Combo1->setEditable(true);
    login_name = freeTextBox("login_name");
    password = textBox("password");
    password->setEchoMode(QLineEdit::Password);
    installTyping(password, KeyRule::Digits, keyShownBy(record_, *password).maxLength);
    Text6 = textBox("Text6");
    addPortBox(Text6);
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
    Text13 = freeTextBox("Text13");
    Text15 = textBox("Text15");
    Text15->setEchoMode(QLineEdit::Password);
    addNumericBox(Text15);
    Text1 = textBox("Text1");
    addNumericBox(Text1);
    Check1 = named(new QCheckBox(QStringLiteral("Receive Incoming call")), "Check1");
    connect(Check1, &QCheckBox::clicked, this, [this] { Check1_MouseUp(); });
    connect(Combo2, &QComboBox::currentIndexChanged, this, [this] { Combo2_Click(); });
    Bar = named(new QLabel, "Bar");
    Bar->setWordWrap(true);
    ModemConfig =
        named(new PictureButton(QStringLiteral("ConfigModem"), QStringLiteral("Config Modem"),
                                {20, 20}, PictureButton::CaptionPlace::Beside),
              "ModemConfig");
    connect(ModemConfig, &QAbstractButton::clicked, this, [this] { host_.showModemDialog(); });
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
                 {QString(), ModemConfig},
                 {QString(), Bar}});
}

QWidget* MainSettings::buildDataBasePage() {
    Text2 = freeTextBox("Text2");
    Command1 = named(new QPushButton(QStringLiteral("..")), "Command1");
    Command1->setFixedWidth(Command1->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    auto* folder = new QWidget;
    auto* folderLine = new QHBoxLayout(folder);
    folderLine->setContentsMargins(0, 0, 0, 0);
    folderLine->addWidget(Text2, 1);
    folderLine->addWidget(Command1);
    return page({{QStringLiteral("Picture folder"), folder}});
}

QWidget* MainSettings::buildAudioPage() {
    Check3 = named(new QCheckBox(QStringLiteral("Audio Enable")), "Check3");
    Combo4 = named(new QComboBox, "Combo4");
    Combo4->addItems({QStringLiteral("NTSC"), QStringLiteral("NTSC_J"), QStringLiteral("PAL_M"),
                      QStringLiteral("PAL_N"), QStringLiteral("SECAM")});
    // Filling an empty combo box selects its first entry; -1 takes that back, so that no standard
    // counts as chosen before the user picks one.
    Combo4->setCurrentIndex(-1);
    Combo3 = named(new QComboBox, "Combo3");
    Combo3->setEditable(true);
    Combo3->lineEdit()->setReadOnly(true);
    Combo3->setInsertPolicy(QComboBox::NoInsert);
    Combo3->addItems(engine::CaptureSize::sizeListTexts());
    Combo3->setCurrentIndex(-1);
    // Has to follow setCurrentIndex(-1), which clears the edit text. The box then shows a size
    // while its index is still -1.
    Combo3->setEditText(engine::CaptureSize::sizeListInitialText());
    ARButton5 = named(new QPushButton(QStringLiteral("Compress Codec")), "ARButton5");
    connect(ARButton5, &QPushButton::clicked, this, [this] { ARButton5_Click(); });
    return page({{QString(), Check3},
                 {QStringLiteral("Video standard"), Combo4},
                 {QStringLiteral("Capture size"), Combo3},
                 {QString(), ARButton5}});
}

QWidget* MainSettings::buildAboutPage() {
    // The positions have meaning: entry 0 gets the large heading font, and entry 4, the web
    // address, is drawn as a link below and opened by lblAbout_Click.
    const std::array<QString, AboutLabelCount> texts = {
        QStringLiteral("Tavix"),
        QStringLiteral("Home video surveillance"),
        QStringLiteral("Version ") + QCoreApplication::applicationVersion(),
        QStringLiteral("On the web:"),
        installation_.ProductAddress,
    };
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int index = 0; index < AboutLabelCount; ++index) {
        auto* label = new QLabel(texts[static_cast<std::size_t>(index)]);
        label->setObjectName(QStringLiteral("lblAbout%1").arg(index));
        // QLabel has no clicked signal, so eventFilter picks up the mouse release and passes on
        // the label's index.
        label->installEventFilter(this);
        lblAbout[static_cast<std::size_t>(index)] = label;
        layout->addWidget(label);
    }
    QFont name = lblAbout[0]->font();
    name.setBold(true);
    name.setPointSizeF(name.pointSizeF() * 1.6);
    lblAbout[0]->setFont(name);
    QFont link = lblAbout[4]->font();
    link.setUnderline(true);
    lblAbout[4]->setFont(link);
    lblAbout[4]->setCursor(Qt::PointingHandCursor);
    return widget;
}

QWidget* MainSettings::buildViewerPage() {
    Check2 = named(new QCheckBox(QStringLiteral("Allow Remote Connect")), "Check2");
    Text7 = textBox("Text7");
    addNumericBox(Text7);
    VoipPort0 = textBox("VoipPort0");
    addPortBox(VoipPort0)->setAfterCheck([this] { showAudioPort(); });
    // The audio link is always on the port above the video port.
    VoipPort1 = textBox("VoipPort1");
    VoipPort1->setReadOnly(true);
    VoipPort1->setFocusPolicy(Qt::NoFocus);
    Label7_0 = named(new QLabel(QStringLiteral("Video Channel")), "Label7_0");
    VoipPassword0 = freeTextBox("VoipPassword0");
    VoipPassword0->setEchoMode(QLineEdit::Password);

    auto* widget = page({{QString(), Check2},
                         {QStringLiteral("Max. number of Remote Connect"), Text7},
                         {QStringLiteral("Audio Channel"), VoipPort1},
                         {QStringLiteral("Connect password"), VoipPassword0}});
    static_cast<QFormLayout*>(widget->layout())->insertRow(2, Label7_0, VoipPort0);
    return widget;
}

bool MainSettings::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int index = 0; index < AboutLabelCount; ++index)
            if (watched == lblAbout[static_cast<std::size_t>(index)])
                lblAbout_Click(index);
    }
    if (event->type() == QEvent::FocusIn) {
        // The window coming back to the front returns the focus without the user moving it;
        // only that would tick the dial-up box with no click to toggle it back.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool moved = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        // A focus change never fails.
        common::skipOnError([&] {
            if (watched == Check6 && moved)
                Check6_GotFocus(reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason);
            else if (watched == Text13 || watched == Text15)
                // After the box has placed its cursor for the click that gave the focus.
                QMetaObject::invokeMethod(static_cast<QLineEdit*>(watched), &QLineEdit::selectAll,
                                          Qt::QueuedConnection);
        });
    }
    return QFrame::eventFilter(watched, event);
}

void MainSettings::LoadMainSettings() {
    record_.load(store_);
    const QSignalBlocker quiet(Combo2);
    binding_->show();
}

std::int16_t MainSettings::captureSizeChoice() const {
    return static_cast<std::int16_t>(record_.captureSizeChoice());
}

void MainSettings::showAudioPort() {
    VoipPort1->setText(QString::number(record_.viewerPort() + 1));
}

void MainSettings::applyNumericRanges() {
    for (NumericBox* box : numericBoxes_)
        box->apply();
    for (PortBox* box : portBoxes_)
        box->apply();
}

void MainSettings::SaveMainSettings() {
    applyNumericRanges();
    record_.save(store_);
}

void MainSettings::ReloadSetting() {
    for (const QString& key : {MainWindowSettings::CountDown, MainWindowSettings::LoginName,
                               MainWindowSettings::Password, MainWindowSettings::PhoneNumber})
        binding_->show(key);
    if (frmSet* camera = host_.cameraSettings(0)) {
        camera->showSetting(engine::CameraSettings::ReAlarm);
        camera->showSetting(engine::CameraSettings::PhoneCall);
    }
    host_.enableVideoTimer();
    const std::int32_t modem = record_.voiceModemChoice();
    if (modem == -1) {
        Combo2->setCurrentIndex(-1);
        Combo2->setEditText(SelectModem);
    } else if (Combo2->count() > 0) {
        Combo2->setCurrentIndex(modem >= 0 && modem < Combo2->count() ? modem : 0);
    }
}

void MainSettings::LoadRemotePort() {
    binding_->show(MainWindowSettings::ViewerPort);
    showAudioPort();
}

void MainSettings::Check1_MouseUp() {
    common::reportingErrors(
        [&] {
            const int entry = Combo2->currentIndex();
            if (entry < 0)
                throw common::RuntimeError(common::ErrInvalidCall,
                                           QStringLiteral("No modem chosen"));
            host_.InitModem(Combo2->itemData(entry, LineDeviceRole).toInt(), Check1->isChecked());
        },
        [&](const QString&) {
            host_.ShowMess(QStringLiteral("Warning: May not allow switching !! "));
        });
}

// Opens the chosen modem; a control library that cannot be used leaves the program without
// calls and says why.
void MainSettings::Combo2_Click() {
    const int entry = Combo2->currentIndex();
    // Index -1 arrives when ReloadSetting clears the selection; there is no modem to open then.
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

void MainSettings::Command3_Click(int index) {
    static constexpr std::array<const char*, HelpButtonCount> anchors = {
        "#MainTabs", "#AudioTab", "#VoicePhoneTab", "#AudioTab", "#AudioTab"};
    if (index >= 0 && index < HelpButtonCount)
        OpenDocumentOrTell(dialogs_, window(),
                           installation_.HelpAddress +
                               QLatin1String(anchors[static_cast<std::size_t>(index)]));
}

// The picture folder takes effect at the next start; its pictures go into "image_data".
void MainSettings::Command1_Click() {
    const std::optional<QString> folder =
        dialogs_.chooseFolder(window(), QStringLiteral("Select DataBase Location"), appFolder_);
    // No folder means that the dialog was left without a choice; the box, the disk and the user
    // are then left alone.
    if (!folder)
        return;
    // Changes the box only. The store gets the new folder with the next SaveMainSettings, so a
    // restart without a save would still find the old one.
    Text2->setText(QDir::toNativeSeparators(*folder));
    QDir(*folder).mkdir(QStringLiteral("image_data")); // a folder that cannot be made is no error
    host_.ShowMess(QStringLiteral("Please Restart for New Database location !!"));
}

void MainSettings::ARButton3_Click() {
    const QString log = QDir(appFolder_).filePath(QStringLiteral("Sentiv.log"));
    if (QFileInfo::exists(log))
        OpenDocumentOrTell(dialogs_, window(), log);
}

void MainSettings::lblAbout_Click(int index) {
    if (index == 4)
        OpenDocumentOrTell(dialogs_, window(), lblAbout[4]->text());
}

void MainSettings::Check5_MouseDown() {
    host_.ShowMess(QStringLiteral("Record Tavix activities to file Sentiv.log"));
}

// The click that gave the focus toggles the box back; the keyboard only moves the focus, so
// then the box is left as it is and only the message is shown.
void MainSettings::Check6_GotFocus(bool byKeyboard) {
    if (!Check6->isChecked() && Combo1->count() == 0) {
        host_.ShowMess(QStringLiteral("No Dialup Account available."));
        if (!byKeyboard)
            Check6->setChecked(true);
    } else if ((!Check6->isChecked() && login_name->text().isEmpty()) ||
               password->text().isEmpty()) {
        if (!byKeyboard)
            Check6->setChecked(true);
        host_.ShowMess(QStringLiteral("Enter login name and password."));
    }
}

} // namespace mainwindow
