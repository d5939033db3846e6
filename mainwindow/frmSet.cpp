#include "mainwindow/frmSet.h"

#include "common/Conversions.h"
#include "common/ErrorGuards.h"
#include "mainwindow/PortBox.h"
#include "mainwindow/RecordBinding.h"
#include "mainwindow/StoredSettings.h"
#include "mainwindow/TextBoxRules.h"
#include "mainwindow/WeekScheduleRow.h"
#include "mainwindow/WindowFrame.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <utility>

namespace mainwindow {

namespace {
// The smallest size of the form: 4590 by 5340 twips at 15 twips a pixel.
constexpr int MinimumWidth = 306;
constexpr int MinimumHeight = 356;
constexpr int SliderMaximum = 9;

// Returns the pointer with its own type, so a control can be created, named and assigned to its
// member in one expression.
template <typename Widget> Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Enter in the device box: the typed text is the choice, handled here alone, so the list
// neither takes it as a new entry nor reports it as a second choice.
class EnterChoosesTypedText : public QObject {
public:
    EnterChoosesTypedText(QLineEdit* box, std::function<void()> choose)
        : QObject(box), choose_(std::move(choose)) {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        choose_();
        return true;
    }

private:
    std::function<void()> choose_;
};

QCheckBox* checkBox(const char* name, const QString& caption) {
    return named(new QCheckBox(caption), name);
}

QLineEdit* textBox(const char* name) {
    return named(new QLineEdit, name);
}

// A box with its caption before it and a unit after it on one line.
QWidget* captioned(const QString& before, QWidget* box, const QString& after = QString()) {
    // The line becomes the parent of the box and its labels, so hiding the line hides them
    // together. Hiding only the box would leave its caption standing.
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!before.isEmpty())
        layout->addWidget(new QLabel(before));
    layout->addWidget(box);
    if (!after.isEmpty())
        layout->addWidget(new QLabel(after));
    // The stretch takes the spare width, which keeps the box next to its captions.
    layout->addStretch();
    return line;
}

// Hidden controls hold values that are loaded, saved and read, but the user never sees them.
void hideAll(std::initializer_list<QWidget*> widgets) {
    // Qt keeps an explicitly hidden child hidden when its parent is shown, so one call at build
    // time is enough.
    for (QWidget* widget : widgets)
        widget->setVisible(false);
}
} // namespace

frmSet::frmSet(platform::settings::SettingsStore& store, platform::runtime::Runtime& runtime,
               std::int16_t camIndex, std::function<RunState()> runState, QWidget* parent)
    : QWidget(parent), store_(store), runtime_(runtime), camIndex_(camIndex),
      record_(camIndex, SettingsApp, SettingsSection), runState_(std::move(runState)) {
    setObjectName(QStringLiteral("frmSet"));
    buildPages();
    // Never smaller than the pages need, so the schedule rows show whole days.
    setMinimumSize(layout()->minimumSize().expandedTo(QSize(MinimumWidth, MinimumHeight)));
    wireCouplings();
    bindRecord();
}

frmSet::~frmSet() = default;

void frmSet::buildPages() {
    auto* layout = new QHBoxLayout(this);
    auto* Frame11 = named(new QWidget, "Frame11");
    auto* buttons = new QVBoxLayout(Frame11);
    const QStringList captions = {QStringLiteral("Trigger mode setting"),
                                  QStringLiteral("Monitor mode / Video setting"),
                                  QStringLiteral("Advance Setting"), QStringLiteral("SMS setting"),
                                  QStringLiteral("Schedule")};
    for (int page = 0; page < PageCount; ++page) {
        ABut[page] = new QPushButton(captions[page]);
        ABut[page]->setObjectName(QStringLiteral("ABut%1").arg(page));
        buttons->addWidget(ABut[page]);
        connect(ABut[page], &QPushButton::clicked, this, [this, page] { showPage(page); });
    }
    buttons->addStretch();
    layout->addWidget(Frame11);

    SetFrame = {buildTriggerPage(), buildVideoPage(), buildAdvancePage(), buildMessagePage(),
                buildSchedulePage()};
    // One page in the place of all: the form needs the room of its largest page only. The stack
    // joins the form first, so no page is ever shown as a window of its own.
    pages_ = new QStackedLayout;
    layout->addLayout(pages_, 1);
    for (int page = 0; page < PageCount; ++page) {
        SetFrame[page]->setObjectName(QStringLiteral("SetFrame%1").arg(page));
        pages_->addWidget(SetFrame[page]);
    }
}

QWidget* frmSet::buildTriggerPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    Combo3 = named(new QComboBox, "Combo3");
    Combo3->setEditable(true);
    Combo3->setInsertPolicy(QComboBox::NoInsert);
    Combo3->setMinimumContentsLength(24);
    layout->addWidget(captioned(QStringLiteral("WebCam"), Combo3));
    Check15 = checkBox("Check15", QStringLiteral("Monitor Mode"));
    layout->addWidget(Check15);

    Frame9 = named(new QGroupBox(QStringLiteral("Sensitivity Level")), "Frame9");
    auto* sensitivity = new QHBoxLayout(Frame9);
    Slider1 = named(new QSlider(Qt::Horizontal), "Slider1");
    Slider1->setRange(0, SliderMaximum);
    Slider1->setSingleStep(1);
    Slider1->setPageStep(5);
    ProgressBar1 = named(new QProgressBar, "ProgressBar1");
    ProgressBar1->setRange(0, SliderMaximum);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    sensitivity->addWidget(new QLabel(QStringLiteral("H")));
    sensitivity->addWidget(Slider1, 1);
    sensitivity->addWidget(new QLabel(QStringLiteral("L")));
    sensitivity->addWidget(ProgressBar1);
    layout->addWidget(Frame9);

    Frame2 = named(new QGroupBox, "Frame2");
    auto* actions = new QVBoxLayout(Frame2);
    Check1 = checkBox("Check1", QStringLiteral("Alarm Sound"));
    Check2 = checkBox("Check2", QStringLiteral("Phone Call"));
    Check16 = checkBox("Check16", QStringLiteral("Turn on X10 Appliance Module"));
    Check6 = checkBox("Check6", QStringLiteral("Post the alarm to the alert web service"));
    Check3 = checkBox("Check3", QStringLiteral("Send Email"));
    Check9 = checkBox("Check9", QStringLiteral("With Picture "));
    Check4 = checkBox("Check4", QStringLiteral("Record Image"));
    Check5 = checkBox("Check5", QStringLiteral("Write to DataBase"));
    Check7 = checkBox("Check7", QStringLiteral("Shell"));
    Text18 = textBox("Text18");
    Check8 = checkBox("Check8", QStringLiteral("Upload to Ftp Site"));
    Label1 = named(new QLabel(QStringLiteral("Quality")), "Label1");
    Text3 = textBox("Text3");
    for (QWidget* widget :
         std::initializer_list<QWidget*>{Check1, Check2, Check16, Check6, Check3, Check9, Check4,
                                         Check5, Check7, Text18, Check8, Label1, Text3})
        actions->addWidget(widget);
    hideAll({Check15, Check3, Check9, Check4, Check5, Check7, Text18, Check8, Label1, Text3});
    addNumericBox(Text3);
    layout->addWidget(Frame2);

    barLabel = named(new QLabel, "barLabel");
    layout->addWidget(barLabel);
    endPageWithHelp(layout, 0);
    connect(Combo3, &QComboBox::activated, this, [this] { Combo3_Click(); });
    new EnterChoosesTypedText(Combo3->lineEdit(), [this] {
        // A typed name of a listed entry chooses that entry.
        const int listed = Combo3->findText(Combo3->currentText());
        if (listed >= 0)
            Combo3->setCurrentIndex(listed);
        Combo3_Click();
    });
    return page;
}

QWidget* frmSet::buildVideoPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* monitor = new QGroupBox(QStringLiteral("Monitor Mode"));
    auto* monitorLines = new QVBoxLayout(monitor);
    Text13 = textBox("Text13");
    Text15 = textBox("Text15");
    Text23 = textBox("Text23");
    monitorLines->addWidget(
        captioned(QStringLiteral("Record"), Text13, QStringLiteral("Minutes Video File")));
    monitorLines->addWidget(
        captioned(QStringLiteral("Remove"), Text15, QStringLiteral("Days Ago Records")));
    monitorLines->addWidget(
        captioned(QStringLiteral("FTP Upload"), Text23, QStringLiteral("in Seconds")));
    layout->addWidget(monitor);

    auto* trigger = new QGroupBox(QStringLiteral("Trigger mode"));
    auto* triggerLines = new QVBoxLayout(trigger);
    Text5 = textBox("Text5");
    Text2 = textBox("Text2");
    Text1 = textBox("Text1");
    Text8 = textBox("Text8");
    auto* videoLine = captioned(QStringLiteral("Record Video"), Text1, QStringLiteral("Seconds"));
    auto* durationLine =
        captioned(QStringLiteral("Duration"), Text8, QStringLiteral("Milliseconds"));
    triggerLines->addWidget(
        captioned(QStringLiteral("Alarm again after"), Text5, QStringLiteral("Seconds")));
    triggerLines->addWidget(
        captioned(QStringLiteral("Delay Alarm"), Text2, QStringLiteral("Seconds")));
    triggerLines->addWidget(videoLine);
    triggerLines->addWidget(durationLine);
    // The video seconds lie beyond the frame's edge and the duration is hidden.
    hideAll({videoLine, durationLine});
    layout->addWidget(trigger);

    ARButton6 = named(new QPushButton(QStringLiteral("Video Format Config")), "ARButton6");
    ARButton7 = named(new QPushButton(QStringLiteral("Video Source Config")), "ARButton7");
    Exclude_Button = named(new QPushButton(QStringLiteral("Select Mask Area")), "Exclude_Button");
    layout->addWidget(ARButton6);
    layout->addWidget(ARButton7);
    layout->addWidget(Exclude_Button);
    ARButton3 = named(new QPushButton(QStringLiteral("Camera Name")), "ARButton3");
    layout->addWidget(ARButton3);
    // Each of these buttons runs the action the main window gave for it, when it gave one.
    for (const auto& [button, actionOf] : {std::pair{ARButton6, &Actions::capFilterConfig},
                                           std::pair{ARButton7, &Actions::previewPinConfig},
                                           std::pair{Exclude_Button, &Actions::openMaskEditor}}) {
        connect(button, &QPushButton::clicked, this, [this, action = actionOf] {
            if (actions_.*action)
                (actions_.*action)();
        });
    }
    connect(ARButton3, &QPushButton::clicked, this, [this] { ARButton3_Click(); });
    endPageWithHelp(layout, 2);

    addNumericBox(Text13);
    addNumericBox(Text15);
    addNumericBox(Text23);
    addNumericBox(Text5)->setAfterFocusCheck([this] { Text5_AfterCheck(); });
    addNumericBox(Text2);
    addNumericBox(Text1)->setAfterFocusCheck([this] { Text1_AfterCheck(); });
    addNumericBox(Text8);
    return page;
}

QWidget* frmSet::buildAdvancePage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* sound = new QGroupBox(QStringLiteral("Alarm Sound Wave file"));
    auto* soundLines = new QVBoxLayout(sound);
    Check13 = checkBox("Check13", QStringLiteral("Display Time/Date"));
    Check12 = checkBox("Check12", QStringLiteral("Video Motion Detect"));
    Check10 = checkBox("Check10", QStringLiteral("Compare Frame with First Screen"));
    Text7 = textBox("Text7");
    installTyping(Text7, KeyRule::AnyCharacter, keyShownBy(record_, *Text7).maxLength);
    soundLines->addWidget(Check13);
    soundLines->addWidget(Check12);
    soundLines->addWidget(Check10);
    Command6 = named(new QPushButton(QStringLiteral("Browse")), "Command6");
    auto* fileLine = new QHBoxLayout;
    fileLine->addWidget(Text7, 1);
    fileLine->addWidget(Command6);
    soundLines->addLayout(fileLine);
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    hideAll({Check13, Check12, Check10});
    layout->addWidget(sound);

    auto* voice = new QGroupBox(QStringLiteral("Voice Call Message"));
    auto* voiceLines = new QVBoxLayout(voice);
    Option1 = named(new QRadioButton(QStringLiteral("Voice")), "Option1");
    Option2 = named(new QRadioButton(QStringLiteral("Pager")), "Option2");
    Option1->setChecked(true);
    Text6 = textBox("Text6");
    installTyping(Text6, KeyRule::PagerCode, keyShownBy(record_, *Text6).maxLength);
    Text4 = textBox("Text4");
    Text14 = textBox("Text14");
    installTyping(Text14, KeyRule::AnyCharacter, keyShownBy(record_, *Text14).maxLength);
    auto* pauseLine = captioned(QStringLiteral("Pause"), Text4, QStringLiteral("Sec"));
    for (QWidget* widget :
         std::initializer_list<QWidget*>{Option1, Option2, Text6, pauseLine, Text14})
        voiceLines->addWidget(widget);
    hideAll({Option1, Option2, Text6, pauseLine});
    addNumericBox(Text4);
    layout->addWidget(voice);
    endPageWithHelp(layout, 1);
    return page;
}

QWidget* frmSet::buildMessagePage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* mail = new QGroupBox(QStringLiteral("E-Mail Setting"));
    auto* mailLines = new QFormLayout(mail);
    txtFromEmailAddress = textBox("txtFromEmailAddress");
    txtToEmailAddress = textBox("txtToEmailAddress");
    txtEmailServer = textBox("txtEmailServer");
    txtEmailBodyOfMessage = textBox("txtEmailBodyOfMessage");
    Text16 = textBox("Text16");
    Check11 = checkBox("Check11", QStringLiteral("MAPI"));
    mailLines->addRow(QStringLiteral("From(E-mail)"), txtFromEmailAddress);
    mailLines->addRow(QStringLiteral("To"), txtToEmailAddress);
    mailLines->addRow(QStringLiteral("Mail Server"), txtEmailServer);
    mailLines->addRow(QStringLiteral("Message"), txtEmailBodyOfMessage);
    mailLines->addRow(QStringLiteral("Smtp Port"), Text16);
    mailLines->addRow(Check11);
    layout->addWidget(mail);

    auto* ftp = new QGroupBox(QStringLiteral("FTP Setting"));
    auto* ftpLines = new QFormLayout(ftp);
    Text9 = textBox("Text9");
    Text12 = textBox("Text12");
    Text10 = textBox("Text10");
    Text17 = textBox("Text17");
    Text11 = textBox("Text11");
    Text11->setEchoMode(QLineEdit::Password);
    ChkPassive = checkBox("ChkPassive", QStringLiteral("Passive"));
    ftpLines->addRow(QStringLiteral("FTP site"), Text9);
    ftpLines->addRow(QStringLiteral("Upload Directory"), Text12);
    ftpLines->addRow(QStringLiteral("Name"), Text10);
    ftpLines->addRow(QStringLiteral("FTP Port "), Text17);
    ftpLines->addRow(QStringLiteral("Password"), Text11);
    ftpLines->addRow(ChkPassive);
    layout->addWidget(ftp);
    layout->addStretch();

    addPortBox(Text16);
    addPortBox(Text17);
    return page;
}

QWidget* frmSet::buildSchedulePage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    Frame10 = named(new QGroupBox(QStringLiteral("Schedule")), "Frame10");
    auto* rows = new QFormLayout(Frame10);
    const QStringList captions = {QStringLiteral("WeekDay"), QStringLiteral("Saturday"),
                                  QStringLiteral("Sunday")};
    for (int row = 0; row < 3; ++row) {
        PictWeek[row] = new WeekScheduleRow;
        PictWeek[row]->setObjectName(QStringLiteral("PictWeek%1").arg(row));
        rows->addRow(captions[row], PictWeek[row]);
        connect(PictWeek[row], &WeekScheduleRow::mousePressed, this,
                [this, row](double x) { PictWeek_MouseDown(row, x); });
        connect(PictWeek[row], &WeekScheduleRow::mouseMoved, this,
                [this, row](double x) { PictWeek_MouseMove(row, x); });
        connect(PictWeek[row], &WeekScheduleRow::mouseReleased, this,
                [this] { PictWeek_MouseUp(); });
    }
    auto* hours = new QHBoxLayout;
    hours->setSpacing(0);
    for (const char* hour : {"0", "6", "12", "18", "24"}) {
        auto* label = new QLabel(QLatin1String(hour));
        hours->addWidget(label);
        if (qstrcmp(hour, "24") != 0)
            hours->addStretch();
    }
    auto* hourLine = new QWidget;
    hourLine->setFixedWidth(PictWeek[0]->sizeHint().width());
    hourLine->setLayout(hours);
    hours->setContentsMargins(0, 0, 0, 0);
    rows->addRow(QString(), hourLine);
    auto* buttons = new QHBoxLayout;
    Command7[1] = named(new QPushButton(QStringLiteral("Whole Day")), "Command7_1");
    Command7[0] = named(new QPushButton(QStringLiteral("Clear")), "Command7_0");
    for (int index : {1, 0}) {
        buttons->addWidget(Command7[index]);
        connect(Command7[index], &QPushButton::clicked, this,
                [this, index] { Command7_Click(index); });
    }
    buttons->addStretch();
    rows->addRow(QString(), buttons);
    layout->addWidget(Frame10);
    endPageWithHelp(layout, 3);
    return page;
}

void frmSet::endPageWithHelp(QBoxLayout* page, int index) {
    page->addStretch();
    auto* button = new QPushButton(QStringLiteral("Help"));
    button->setObjectName(QStringLiteral("Command3_%1").arg(index));
    Command3[static_cast<std::size_t>(index)] = button;
    // The trigger and advance pages open the dialog's help, the others its advanced tab.
    const QString fragment = index == 0 || index == 2 ? QStringLiteral("#CameraDialog")
                                                      : QStringLiteral("#CameraDialogAdvTab");
    connect(button, &QPushButton::clicked, this, [this, fragment] {
        if (actions_.openHelp)
            actions_.openHelp(fragment);
    });
    page->addWidget(button, 0, Qt::AlignRight);
}

// The dialogs object is kept by its address and must outlive the form. Until this call the file
// and name buttons return at once.
void frmSet::setActions(Actions actions, platform::ui::Dialogs& dialogs, QString appFolder) {
    actions_ = std::move(actions);
    dialogs_ = &dialogs;
    appFolder_ = std::move(appFolder);
}

void frmSet::Combo3_Click() {
    // The last entry of the list is "---DisConnect---"; any other text, typed or chosen, is a
    // device to connect.
    const QString text = Combo3->currentText();
    const int last = Combo3->count() - 1;
    const bool disconnectChosen = Combo3->currentIndex() == last && text == Combo3->itemText(last);
    const bool connectDevice = !text.isEmpty() && !disconnectChosen;
    if (actions_.chooseDevice)
        actions_.chooseDevice(connectDevice ? text : QString());
    if (connectDevice) {
        raise();
        activateWindow();
    }
}

void frmSet::ARButton3_Click() {
    if (!dialogs_)
        return;
    const QString name =
        dialogs_->inputBox(this, QStringLiteral("Camera Name"), QString(), QString());
    // Cancelling and an empty answer are treated alike: the old name stays.
    if (name.isEmpty())
        return;
    // The window title is where the camera's name is kept. save_setting() stores the title under
    // "VideoSource" and load_setting() puts it back.
    setWindowTitle(name);
    if (actions_.renameCamera)
        actions_.renameCamera(name);
}

void frmSet::Command6_Click() {
    if (!dialogs_)
        return;
    platform::ui::OpenFileRequest request;
    request.owner = this;
    request.title = QStringLiteral("Load Wave");
    request.filter = QStringLiteral("Wave Files (*.wav)|*.wav");
    request.filterIndex = 1;
    request.defaultExtension = QStringLiteral("wav");
    request.initialFolder = appFolder_;
    request.flags = platform::ui::OpenFileMustExist | platform::ui::OpenHideReadOnly;
    const std::optional<platform::ui::OpenFileAnswer> answer = dialogs_->openFile(request);
    if (!answer || answer->path.isEmpty())
        return;
    // A file of the program folder is kept by its bare name, any other with its folder, so the
    // alarm plays the file that was chosen.
    const QFileInfo chosen(answer->path);
    // An empty QDir path means the current directory, so without the first test a file from there
    // would be taken for one of the program folder. With the program folder C:/app, C:/app/dog.wav
    // is kept as "dog.wav", while D:/sounds/dog.wav keeps its whole path.
    const bool inProgramFolder =
        !appFolder_.isEmpty() && QDir(chosen.absolutePath()) == QDir(appFolder_);
    Text7->setText(inProgramFolder ? chosen.fileName() : chosen.absoluteFilePath());
}

NumericBox* frmSet::addNumericBox(QLineEdit* box) {
    auto* numeric = new NumericBox(box, keyShownBy(record_, *box));
    numericBoxes_.push_back(numeric);
    return numeric;
}

void frmSet::addPortBox(QLineEdit* box) {
    const engine::SettingKey& entry = keyShownBy(record_, *box);
    portBoxes_.push_back(new PortBox(box, entry.minimum, entry.maximum, entry.fallback,
                                     [this](const QString& why) { barLabel->setText(why); }));
}

// The signals used here fire only when a value really changes. That ends the chain when one
// handler sets a box whose handler could set the first one again.
void frmSet::wireCouplings() {
    // A box's click handler runs whenever its value changes, also while the record loads.
    connect(Check3, &QCheckBox::toggled, this, [this] { Check3_Click(); });
    connect(Check9, &QCheckBox::toggled, this, [this] { Check9_Click(); });
    connect(Check11, &QCheckBox::toggled, this, [this] { Check11_Click(); });
    connect(Check13, &QCheckBox::toggled, this, [this] { Check13_Click(); });
    connect(Check15, &QCheckBox::toggled, this, [this] { Check15_Click(); });
    connect(Slider1, &QSlider::valueChanged, this, [this] { Slider1_Change(); });
}

void frmSet::bindRecord() {
    binding_ = new RecordBinding(record_, this);
    binding_->bind(
        engine::CameraSettings::CameraName, [this](const QString& name) { setWindowTitle(name); },
        [this] { return windowTitle(); }, this, &QWidget::windowTitleChanged);
    binding_->bind(
        engine::CameraSettings::PagerCall,
        [this](const QString&) { (record_.pagerCall() ? Option2 : Option1)->setChecked(true); },
        [this] { return common::boolWord(Option2->isChecked()); }, Option2, &QRadioButton::toggled);
    for (std::size_t row = 0; row < PictWeek.size(); ++row) {
        WeekScheduleRow* week = PictWeek[row];
        binding_->bind(
            engine::CameraSettings::ScheduleKeys[row],
            [week](const QString& text) { week->setSlotsText(text); },
            [week] { return week->slotsText(); }, week, &WeekScheduleRow::changed);
    }
    binding_->bindControls(*this);
}

void frmSet::setDateOverlay(bool on) {
    // A real change also reaches dateOverlaySink_ through Check13_Click(). Setting the value it
    // already has does nothing, so a sink that reports the same state back causes no loop.
    Check13->setChecked(on);
}

bool frmSet::dateOverlay() const {
    return Check13->isChecked();
}

void frmSet::setProgressBar1(int value) {
    // QProgressBar ignores a value outside its range, here 0 to 9, and keeps the one it shows.
    ProgressBar1->setValue(value);
}

void frmSet::showCameraStatus(const QString& text) {
    barLabel->setText(text);
}

bool frmSet::scheduleSlotActive(int row, int slot) const {
    return record_.scheduleSlotActive(row, slot);
}

void frmSet::setPagesEnabled(bool enabled) {
    // Only the pages are switched. The buttons at the side keep working, so the user can still
    // look through disabled pages. Enabling a page again does not enable a control that was
    // disabled on its own, such as Check2 after disablePhoneCall().
    for (QWidget* page : SetFrame)
        if (page)
            page->setEnabled(enabled);
}

void frmSet::setCameraButtonsEnabled(bool enabled) {
    // The camera name button is not in this list, so renaming stays possible while these three are
    // disabled.
    for (QPushButton* button : {Exclude_Button, ARButton6, ARButton7})
        if (button)
            button->setEnabled(enabled);
}

void frmSet::addDeviceChoice(const QString& device) {
    // Entries are appended, and Combo3_Click() takes the last one for the disconnect entry, so
    // that entry has to be added after the devices.
    Combo3->addItem(device);
}

QString frmSet::deviceChoice() const {
    return Combo3->currentText();
}

void frmSet::chooseDevice(const QString& device) {
    // Only changes what is shown. Combo3_Click() does not run, so no device is connected by this.
    Combo3->setCurrentText(device);
}

// With Check9_Click() this keeps one rule: Check9 is never on without Check3. Turning off Check3
// takes Check9 with it.
void frmSet::Check3_Click() {
    if (!Check3->isChecked())
        Check9->setChecked(false);
}

// The other half of the rule. If the store holds 0 for check3 and 1 for check9, loading check9
// comes later and turns Check3 on as well.
void frmSet::Check9_Click() {
    if (Check9->isChecked())
        Check3->setChecked(true);
}

void frmSet::Check11_Click() {
    // With MAPI the server, the port and the sender are not asked for, so those boxes are
    // disabled. The recipient and the message stay open for editing in both cases.
    const bool enabled = !Check11->isChecked();
    Text16->setEnabled(enabled);
    txtEmailServer->setEnabled(enabled);
    txtFromEmailAddress->setEnabled(enabled);
}

void frmSet::Check13_Click() {
    if (dateOverlaySink_)
        dateOverlaySink_(Check13->isChecked());
}

// Disables the actions that don't apply in monitor mode without changing their ticks, so they come
// back as they were when the mode is left. Check1 and Check6 are not in the list and stay
// available in both modes.
void frmSet::Check15_Click() {
    const bool monitor = Check15->isChecked();
    Frame2->setTitle(monitor ? QStringLiteral("Monitor Mode") : QStringLiteral("Trigger Mode"));
    for (QWidget* widget : std::initializer_list<QWidget*>{Check2, Check3, Check5, Check7, Check9,
                                                           Check16, Label1, Text3})
        widget->setEnabled(!monitor);
    // The loop above enables Check2 whenever monitor mode is left, so the block on phone calls has
    // to be applied again after it.
    if (phoneCallUnavailable_)
        Check2->setEnabled(false);
}

void frmSet::disablePhoneCall() {
    // The flag makes the block last: without it the next change out of monitor mode would enable
    // the box again.
    phoneCallUnavailable_ = true;
    Check2->setChecked(false);
    Check2->setEnabled(false);
}

QCheckBox* frmSet::alarmBoxControl(AlarmBox box) const {
    switch (box) {
    case AlarmBox::AlarmSound:
        return Check1;
    case AlarmBox::PhoneCall:
        return Check2;
    case AlarmBox::Appliance:
        return Check16;
    case AlarmBox::WebAlert:
        return Check6;
    }
    // Reached only by a value outside the enumeration. The callers use the pointer without a test,
    // so a real box is returned and not null.
    return Check1;
}

// Translates the three check states into numbers: 0 for off, 1 for on and 2 for partially checked.
int frmSet::alarmBox(AlarmBox box) const {
    switch (alarmBoxControl(box)->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    case Qt::Unchecked:
        break;
    }
    return 0;
}

void frmSet::setAlarmBox(AlarmBox box, int value) {
    // Only 1 ticks the box. Any other value clears it, including the 2 that alarmBox() can return.
    alarmBoxControl(box)->setCheckState(value == 1 ? Qt::Checked : Qt::Unchecked);
}

void frmSet::Slider1_Change() {
    Frame9->setTitle(QStringLiteral("Sensitivity Level : ") + QString::number(Slider1->value()));
}

namespace {
// The value of a box's text as a long integer; a value that does not fit counts as 0.
std::int32_t boxValue(const QLineEdit* box) {
    try {
        return common::toInt32(common::Val(box->text()));
    } catch (const std::exception&) {
        return 0;
    }
}

// The video seconds stay below the re-alarm interval.
QString belowAlarmAgain(std::int32_t alarmAgain) {
    // An interval of 10 gives "9". Intervals of 1 and 0 both give "0", because the maximum stops
    // the result from going negative.
    return QString::number(std::max(alarmAgain - 1, 0));
}
} // namespace

// Runs after the interval was edited. If it is lowered to 10 while Text1 holds 30, Text1 becomes
// 9; if Text1 holds 5, it stays.
void frmSet::Text5_AfterCheck() {
    const std::int32_t alarmAgain = boxValue(Text5);
    if (boxValue(Text1) >= alarmAgain)
        Text1->setText(belowAlarmAgain(alarmAgain));
}

// The same rule from the other side: Text5 is left alone and the box just edited gives way. With
// an interval of 10, an entry of 10 becomes 9 and an entry of 9 stays.
void frmSet::Text1_AfterCheck() {
    const std::int32_t alarmAgain = boxValue(Text5);
    if (boxValue(Text1) >= alarmAgain)
        Text1->setText(belowAlarmAgain(alarmAgain));
}

// Only notes where the drag begins; the row changes with the first move. The row is remembered
// beyond the drag, because Command7_Click() works on the row pressed last.
void frmSet::PictWeek_MouseDown(int row, double x) {
    scheduleDragging_ = true;
    dragStartSlot_ = common::toInt16(x);
    scheduleRow_ = static_cast<std::int16_t>(row);
}

void frmSet::PictWeek_MouseMove(int row, double x) {
    // While a button is held, the pointer can report positions outside the row. Limiting them
    // keeps the title and both fills within the columns.
    x = std::clamp(x, 0.0, static_cast<double>(WeekScheduleRow::LastColumn));
    const std::int16_t column = common::toInt16(x);
    // The title follows the pointer even without a drag. A row has six columns an hour, ten
    // minutes each: column 75 gives 75 / 6 = 12 and 75 % 6 * 10 = 30, shown as "12 : 30".
    Frame10->setTitle(QString::number(static_cast<int>(x / 6)) + QStringLiteral(" : ") +
                      QString::number(column % 6 * 10));
    if (!scheduleDragging_)
        return;
    // The column under the pointer ends inactive; what lies beyond it up to the previous move's
    // column is cleared.
    WeekScheduleRow* week = PictWeek[static_cast<std::size_t>(row)];
    // The order of the two fills matters, because both touch the column under the pointer and the
    // later one wins. Dragging back from column 40 to 30 after a start at 12 first sets 12 to 30
    // active and then clears from 30 to 40.
    week->fill(dragStartSlot_, column, true);
    week->fill(column, lastDragSlot_, false);
    // Stored before the events are pumped, so a further move handled inside that call already
    // starts from this column.
    lastDragSlot_ = column;
    runtime_.pumpEvents();
}

void frmSet::PictWeek_MouseUp() {
    // lastDragSlot_ is not reset, so the next drag begins clearing from the column where this one
    // ended.
    scheduleDragging_ = false;
}

void frmSet::Command7_Click(int index) {
    // Works on the row that was pressed last, which is the weekday row until the user presses
    // another.
    PictWeek[static_cast<std::size_t>(scheduleRow_)]->fill(0, WeekScheduleRow::LastColumn,
                                                           index == 1);
}

// Brings the form to its starting state. The drag state and the schedule come first and are set
// here alone: load_setting() does not read the schedule, so all three rows start fully active. The
// first page is shown after the values are loaded.
void frmSet::Form_Load() {
    centreOnScreen();
    scheduleDragging_ = false;
    scheduleRow_ = 0;
    // Because of this value the first drag after loading clears everything from the pointer to the
    // end of the row.
    lastDragSlot_ = WeekScheduleLastColumn;
    for (WeekScheduleRow* row : PictWeek)
        row->fill(0, WeekScheduleRow::LastColumn, true);
    load_setting();
    runtime_.pumpEvents();
    showPage(0);
}

void frmSet::centreOnScreen() {
    centreInAvailableArea(*this);
}

void frmSet::showPage(int page) {
    // A number outside the pages is ignored and the present page stays.
    if (page < 0 || page >= PageCount)
        return;
    pages_->setCurrentIndex(page);
    activePage_ = page;
}

void frmSet::load_setting() {
    record_.load(store_);
    binding_->show();
}

void frmSet::showSetting(const QString& key) {
    binding_->show(key);
}

void frmSet::applyNumericRanges() {
    for (NumericBox* box : numericBoxes_)
        box->apply();
    for (PortBox* box : portBoxes_)
        box->apply();
}

void frmSet::save_setting() {
    applyNumericRanges();
    record_.save(store_);
}

void frmSet::Form_Unload() {
    if (unloaded_)
        return;
    unloaded_ = true;
    save_setting();
}

void frmSet::closeEvent(QCloseEvent* event) {
    hide();
    if (!runState_ || runState_() != RunClosing) {
        event->ignore();
        return;
    }
    event->accept();
    // The main window's unload goes on with its next step.
    common::skipOnError([&] { Form_Unload(); });
}

} // namespace mainwindow
