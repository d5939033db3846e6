#include "mainwindow/frmIO.h"

#include "engine/X10WindowLinks.h"
#include "mainwindow/FormHelpers.h"
#include "mainwindow/TextBoxRules.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mainwindow {

using homeautomation::MenuEntry;
using homeautomation::SensorIO;

namespace {

// 6242 twips at 15 twips a pixel.
constexpr int MinimumHeight = 416;

// imgList: 1 off or new, 2 on or quiet, 3 triggered, 4 the other blink phase.
QIcon listIcon(std::int16_t number) {
    // Built once, on the first call, and ordered by icon number, so number n uses entry n - 1.
    static const QColor colours[] = {QColor(0x80, 0x80, 0x80), QColor(0x2e, 0xa0, 0x43),
                                     QColor(0xd0, 0x30, 0x30), QColor(0xf0, 0xa0, 0x20)};
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The clamp keeps the index inside the table for any number: 3 gives entry 2, 0 is drawn like
    // 1, and 7 is drawn like 4.
    const QColor colour = colours[std::clamp<int>(number, 1, 4) - 1];
    painter.setPen(colour.darker(150));
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return QIcon(pixmap);
}

// The choosers work by index: "A" is 0 and "P" is 15. The handlers pass that index on rather than
// the letter, so the order of the entries must not change.
QComboBox* houseChooser(QWidget* parent, const char* name) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    for (char letter = 'A'; letter <= 'P'; ++letter)
        combo->addItem(QString(QChar(letter)));
    return combo;
}

// The two lists differ in their object name and third heading. The parent page owns the list.
QTreeWidget* deviceList(QWidget* parent, int index, const QString& third) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QStringLiteral("lvSID%1").arg(index));
    list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Unit"), third});
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // No click or key opens an editor here. A name is edited through the Rename command, which
    // calls editItem itself, so a double click stays free for the unit code.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The last section would otherwise take the spare width; with this off, the name column gets
    // it and the other two keep their 60 pixels.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->setColumnWidth(1, 60);
    list->setColumnWidth(2, 60);
    return list;
}

} // namespace

frmIO::frmIO(platform::runtime::Runtime& runtime, platform::serial::SerialPort& port,
             platform::settings::SettingsStore& store, platform::ui::Dialogs& dialogs,
             const QString& appFolder, const QString& helpPage, QWidget* parent)
    : QWidget(parent, Qt::Window), dialogs_(dialogs), helpPage_(helpPage),
      model_(runtime, port, store, appFolder) {
    setObjectName(QStringLiteral("frmIO"));
    setWindowTitle(QStringLiteral("Sensor/IO"));
    // The widgets and the menu must exist before the model gets its view, since modelChanged uses
    // their pointers without checking them.
    buildLayout();
    model_.setView(this);
    // Shows the model's starting values; until this call the widgets hold their own defaults.
    modelChanged();
}

frmIO::~frmIO() {
    // model_ is a member and so outlives this body. Detaching the view first keeps it from calling
    // back into a window that is being torn down.
    model_.setView(nullptr);
}

void frmIO::buildLayout() {
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->addTab(buildSensorPage(), QStringLiteral("Sensor"));
    SSTab1->addTab(buildAppliancePage(), QStringLiteral("Appliance"));
    SSTab1->addTab(buildSettingPage(), QStringLiteral("Setting"));
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int tab) { model_.changeTab(tab); });

    const auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    ADDSID = button("ADDSID", QStringLiteral("ADD"));
    DELSID = button("DELSID", QStringLiteral("DEL"));
    auto* help = button("Command3", QStringLiteral("Help"));
    NextButton = button("NextButton", QStringLiteral("Next"));
    connect(ADDSID, &QPushButton::clicked, this, [this] { model_.ADDSID_Click(); });
    connect(DELSID, &QPushButton::clicked, this, [this] { model_.DELSID_Click(); });
    connect(help, &QPushButton::clicked, this,
            [this] { OpenDocumentOrTell(dialogs_, this, helpPage_); });
    connect(NextButton, &QPushButton::clicked, this, [this] { model_.NextButton_Click(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ADDSID);
    buttons->addWidget(DELSID);
    buttons->addStretch();
    buttons->addWidget(help);
    buttons->addWidget(NextButton);

    Bar = new QStatusBar(this);
    Bar->setObjectName(QStringLiteral("Bar"));
    Bar->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1, 1);
    layout->addLayout(buttons);
    layout->addWidget(Bar);
    layout->setContentsMargins(8, 8, 8, 0);
    setMinimumHeight(MinimumHeight);
    resize(380, MinimumHeight);
    buildMenu();
}

QWidget* frmIO::buildSensorPage() {
    auto* page = new QWidget(this);
    lvSID_[0] = deviceList(page, 0, QStringLiteral("Cam"));
    HouseCombo = houseChooser(page, "HouseCombo");
    CamCombo = new QComboBox(page);
    CamCombo->setObjectName(QStringLiteral("CamCombo0"));
    Voicefile = new QLineEdit(page);
    Voicefile->setObjectName(QStringLiteral("Voicefile"));
    Voicefile->setMaxLength(256);
    auto* update = new QPushButton(QStringLiteral("Update"), page);
    update->setObjectName(QStringLiteral("Command1"));

    // activated fires for a choice by the user and not for setCurrentIndex, so a refresh does not
    // come back as a choice.
    connect(HouseCombo, &QComboBox::activated, this, [this](int i) { model_.chooseHouse(i); });
    connect(CamCombo, &QComboBox::activated, this, [this](int i) { model_.chooseCamera(i); });
    connect(Voicefile, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.setAlertText(text); });
    connect(update, &QPushButton::clicked, this, [this] { model_.Update_Click(); });

    auto* choosers = new QHBoxLayout;
    choosers->addWidget(new QLabel(QStringLiteral("House"), page));
    choosers->addWidget(HouseCombo);
    choosers->addSpacing(12);
    choosers->addWidget(new QLabel(QStringLiteral("Cam"), page));
    choosers->addWidget(CamCombo, 1);
    auto* alert = new QHBoxLayout;
    alert->addWidget(Voicefile, 1);
    alert->addWidget(update);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(lvSID_[0], 1);
    layout->addLayout(choosers);
    layout->addWidget(new QLabel(QStringLiteral("Alert Message"), page));
    layout->addLayout(alert);
    return page;
}

QWidget* frmIO::buildAppliancePage() {
    auto* page = new QWidget(this);
    lvSID_[1] = deviceList(page, 1, QStringLiteral("Light"));
    AppCombo = houseChooser(page, "AppCombo");
    Text6 = new QLineEdit(page);
    Text6->setObjectName(QStringLiteral("Text6"));
    Text6->setMaximumWidth(48);
    lightRule_ = new NumericBox(Text6, 3, NumberRange{0, 100, QStringLiteral("100")});
    // The line edit becomes the owner of the rule, so the two are destroyed together.
    lightRule_->setParent(Text6);
    // textEdited reports typing but not text set by code. This callback hands the model the text
    // as it stands after the box's check on leaving the field.
    lightRule_->setAfterFocusCheck([this] { model_.setLightText(Text6->text()); });
    connect(Text6, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.setLightText(text); });

    const auto arrow = [page](const char* name, Qt::ArrowType type) {
        auto* b = new QToolButton(page);
        b->setObjectName(QString::fromLatin1(name));
        b->setArrowType(type);
        // A held arrow emits clicked repeatedly, so one press of the mouse can lead to many
        // UpDown_Arrow calls.
        b->setAutoRepeat(true);
        b->setFixedSize(20, 12);
        return b;
    };
    upButton_ = arrow("UpDown1Up", Qt::UpArrow);
    downButton_ = arrow("UpDown1Down", Qt::DownArrow);
    // The filter reports the mouse press itself, which comes before the first clicked and is not
    // repeated while the arrow is held.
    upButton_->installEventFilter(this);
    downButton_->installEventFilter(this);
    connect(upButton_, &QToolButton::clicked, this, [this] { model_.UpDown_Arrow(true); });
    connect(downButton_, &QToolButton::clicked, this, [this] { model_.UpDown_Arrow(false); });
    connect(AppCombo, &QComboBox::activated, this, [this](int i) { model_.chooseAppHouse(i); });

    auto* upDown = new QVBoxLayout;
    upDown->setSpacing(0);
    upDown->addWidget(upButton_);
    upDown->addWidget(downButton_);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("House"), page));
    row->addWidget(AppCombo);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("Light"), page));
    row->addWidget(Text6);
    row->addLayout(upDown);
    row->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(lvSID_[1], 1);
    layout->addLayout(row);

    // Both lists are wired here, the sensor list included. Each handler first copies the selection
    // to the model, because the model's commands act on its own selected row and not on the item
    // that Qt passes.
    for (int list = 0; list < 2; ++list) {
        QTreeWidget* view = lvSID_[static_cast<std::size_t>(list)];
        connect(view, &QTreeWidget::itemSelectionChanged, this,
                [this, list] { syncSelection(list); });
        connect(view, &QTreeWidget::itemClicked, this, [this, list] {
            syncSelection(list);
            model_.listClick(list);
        });
        connect(view, &QTreeWidget::itemDoubleClicked, this, [this, list] {
            syncSelection(list);
            ChangeUID();
        });
        connect(view, &QTreeWidget::customContextMenuRequested, this,
                [this, list, view](const QPoint& at) { openMenu(list, view->mapToGlobal(at)); });
        // itemChanged also fires for changes that leave the name alone, such as a new flag, so the
        // text is compared with the model's name and Rename is called when they differ. Changes
        // made by modelChanged do not arrive, since it blocks the list's signals.
        connect(view, &QTreeWidget::itemChanged, this, [this, list](QTreeWidgetItem* item) {
            syncSelection(list);
            const homeautomation::DeviceItem* chosen = model_.selectedItem(list);
            if (item && chosen && item->text(0) != chosen->text())
                model_.Rename(item->text(0));
        });
    }
    return page;
}

QWidget* frmIO::buildSettingPage() {
    auto* page = new QWidget(this);
    Frame1 = new QGroupBox(page);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Txtretry = new QLineEdit(Frame1);
    Txtretry->setObjectName(QStringLiteral("Txtretry"));
    Txtretry->setToolTip(QStringLiteral("Retry communicate with Sensor"));
    Txtretry->setMaximumWidth(48);
    retryRule_ = new NumericBox(Txtretry, 2, NumberRange{1, 99, QStringLiteral("3")});
    retryRule_->setParent(Txtretry);
    retryRule_->setAfterFocusCheck([this] { model_.setRetryText(Txtretry->text()); });
    connect(Txtretry, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.setRetryText(text); });
    Check1 = new QCheckBox(QStringLiteral("Alert when lost connection"), Frame1);
    Check1->setObjectName(QStringLiteral("Check1"));
    connect(Check1, &QCheckBox::toggled, this,
            [this](bool on) { model_.setLostConnectionAlert(on); });
    ComCombo = new QComboBox(Frame1);
    ComCombo->setObjectName(QStringLiteral("ComCombo"));
    // Entry 0 shows port 1, so the index passed to chooseComPort is one less than the port shown.
    for (int port = 1; port <= SensorIO::PortChoices; ++port)
        ComCombo->addItem(QString::number(port));
    connect(ComCombo, &QComboBox::activated, this, [this](int i) { model_.chooseComPort(i); });
    Option1 = new QRadioButton(QStringLiteral("ActiveHome (CM11A)"), Frame1);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2 = new QRadioButton(QStringLiteral("PC Wireless Send/Receiver"), Frame1);
    Option2->setObjectName(QStringLiteral("Option2"));
    // One connection serves both buttons. They share a parent and are therefore exclusive:
    // choosing Option1 switches Option2 off, which calls setWireless(false).
    connect(Option2, &QRadioButton::toggled, this, [this](bool on) { model_.setWireless(on); });

    auto* form = new QFormLayout(Frame1);
    form->addRow(QStringLiteral("Retry"), Txtretry);
    form->addRow(Check1);
    form->addRow(QStringLiteral("Com port"), ComCombo);
    form->addRow(Option1);
    form->addRow(Option2);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Frame1);
    layout->addStretch();
    return page;
}

void frmIO::buildMenu() {
    mnuMenu_ = new QMenu(this);
    mnuMenu_->setObjectName(QStringLiteral("mnuMenu"));
    for (std::size_t e = 0; e < homeautomation::MenuFunctions.size(); ++e) {
        const auto entry = static_cast<MenuEntry>(e);
        QAction* action = mnuMenu_->addAction(QString::fromLatin1(
            homeautomation::x10Function(homeautomation::MenuFunctions[e])->caption));
        connect(action, &QAction::triggered, this, [this, entry] { model_.menuCommand(entry); });
        menuActions_[e] = action;
    }
    mnuMenu_->addSeparator();
    QAction* rename = mnuMenu_->addAction(QStringLiteral("Rename"));
    connect(rename, &QAction::triggered, this, [this] {
        const int tab = model_.tab();
        if (tab > 1 || model_.selected(tab) < 0)
            return;
        QTreeWidgetItem* item = lvSID(tab)->topLevelItem(model_.selected(tab));
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        lvSID(tab)->editItem(item, 0);
    });
    menuActions_[homeautomation::MenuRename] = rename;
    QAction* unit = mnuMenu_->addAction(QStringLiteral("Unit Code"));
    connect(unit, &QAction::triggered, this, [this] { ChangeUID(); });
    menuActions_[homeautomation::MenuUnitCode] = unit;
}

// Copies the tree's selection to the model as a row number, or -1 when nothing is selected. During
// a refresh it does nothing, since the selection then comes from the model and a half-filled list
// must not overwrite it.
void frmIO::syncSelection(int list) {
    if (showing_)
        return;
    const QList<QTreeWidgetItem*> chosen = lvSID(list)->selectedItems();
    model_.select(list, chosen.isEmpty() ? -1 : lvSID(list)->indexOfTopLevelItem(chosen.front()));
}

// Reached from a double click and from the menu. It works on the current tab's selected item and
// passes on the dialog's text as it is; the range in the prompt is not checked here.
void frmIO::ChangeUID() {
    const int tab = model_.tab();
    if (tab > 1 || !model_.selectedItem(tab))
        return;
    model_.ChangeUID(dialogs_.inputBox(this, QStringLiteral("Unit Code from 1-16"),
                                       QStringLiteral("Change Module Unit Code"), QString()));
}

// An empty list gets no menu, nor does a disabled one, which is how modelChanged leaves the lists
// while the model is locked. The selection is synchronised first because the commands run later,
// after popup has returned.
void frmIO::openMenu(int list, const QPoint& at) {
    if (model_.list(list).empty() || !lvSID(list)->isEnabled())
        return;
    syncSelection(list);
    mnuMenu_->popup(at);
}

// Notes the press and then lets the event through, so the button still handles it and emits its
// clicks.
bool frmIO::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == upButton_ || watched == downButton_) &&
        event->type() == QEvent::MouseButtonPress)
        model_.UpDown_Press();
    return QWidget::eventFilter(watched, event);
}

void frmIO::setHost(engine::X10MainWindowLink* host) {
    host_ = host;
    model_.setHost(host);
}

void frmIO::Form_Load() {
    model_.Form_Load();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centres within the area free of task bars, whose origin need not be 0, 0. With a free
        // area of 1920 by 1040 at 0, 0, a window of 380 by 416 goes to 770, 312.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

void frmIO::Form_Unload() {
    model_.Form_Unload();
    // The program ends with its last window: the window goes, and with it its port.
    model_.Release();
    hide();
}

void frmIO::showWindow() {
    show();
    raise();
    activateWindow();
}

void frmIO::addCameraChoice(const QString& name) {
    model_.addCameraChoice(name);
    // Refreshes at once, so the camera box gains the new name.
    modelChanged();
}

void frmIO::renameCameraChoice(int index, const QString& name) {
    model_.renameCameraChoice(index, name);
}

int frmIO::cameraChoiceCount() const {
    return static_cast<int>(model_.cameraChoices().size());
}

// Returns copies of the name and unit columns of list 1, so later changes in the model do not show
// in the result.
QList<frmIO::Appliance> frmIO::appliances() const {
    QList<Appliance> result;
    for (const auto& item : model_.list(1))
        result.append(Appliance{item->text(), item->subItem(1)});
    return result;
}

void frmIO::closeEvent(QCloseEvent* event) {
    // The close is accepted when the host's Startnow is 2. Otherwise, and also with no host, the
    // window is merely hidden, so its object and model live on and showWindow can bring it back.
    if (host_ && host_->Startnow() == 2) {
        event->accept();
        return;
    }
    hide();
    event->ignore();
}

void frmIO::showMessage(const QString& text) {
    // Without a timeout the text stays until another message replaces or clears it.
    Bar->showMessage(text);
}

void frmIO::modelChanged() {
    if (showing_)
        return;
    showing_ = true;
    for (int list = 0; list < 2; ++list) {
        QTreeWidget* view = lvSID(list);
        const QSignalBlocker block(view);
        const auto& items = model_.list(list);
        while (view->topLevelItemCount() > static_cast<int>(items.size()))
            delete view->takeTopLevelItem(view->topLevelItemCount() - 1);
        for (std::size_t row = 0; row < items.size(); ++row) {
            QTreeWidgetItem* shown = view->topLevelItem(static_cast<int>(row));
            if (!shown)
                shown = new QTreeWidgetItem(view);
            const auto& item = *items[row];
            shown->setText(0, item.text());
            shown->setText(1, item.subItem(1));
            shown->setText(2, item.subItem(2));
            shown->setIcon(0, listIcon(item.smallIcon()));
            shown->setData(0, Qt::UserRole, item.key());
        }
        const int selected = model_.selected(list);
        if (selected >= 0)
            view->setCurrentItem(view->topLevelItem(selected));
        else
            view->clearSelection();
        view->setEnabled(!model_.locked());
    }
    {
        const QSignalBlocker b1(HouseCombo), b2(AppCombo), b3(CamCombo), b4(ComCombo), b5(Option1),
            b6(Option2), b7(Check1), b8(SSTab1);
        HouseCombo->setCurrentIndex(model_.houseChoice());
        AppCombo->setCurrentIndex(model_.appHouseChoice());
        QStringList shown;
        for (int i = 0; i < CamCombo->count(); ++i)
            shown << CamCombo->itemText(i);
        if (shown != model_.cameraChoices()) {
            CamCombo->clear();
            CamCombo->addItems(model_.cameraChoices());
        }
        CamCombo->setCurrentIndex(model_.cameraChoice());
        ComCombo->setCurrentIndex(model_.comPortChoice());
        (model_.wireless() ? Option2 : Option1)->setChecked(true);
        Check1->setChecked(model_.lostConnectionAlert());
        SSTab1->setCurrentIndex(model_.tab());
    }
    if (Txtretry->text() != model_.retryText())
        Txtretry->setText(model_.retryText());
    if (Text6->text() != model_.lightText())
        Text6->setText(model_.lightText());
    if (Voicefile->text() != model_.alertText())
        Voicefile->setText(model_.alertText());
    for (int e = 0; e < homeautomation::MenuEntryCount; ++e)
        menuActions_[static_cast<std::size_t>(e)]->setVisible(
            model_.menuVisible(static_cast<MenuEntry>(e)));
    ADDSID->setVisible(model_.addDeleteVisible());
    DELSID->setVisible(model_.addDeleteVisible());
    ADDSID->setEnabled(!model_.locked());
    DELSID->setEnabled(!model_.locked());
    Frame1->setEnabled(!model_.locked());
    showing_ = false;
}

} // namespace mainwindow
