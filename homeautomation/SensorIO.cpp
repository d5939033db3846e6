#include "homeautomation/SensorIO.h"

#include "common/Conversions.h"
#include "engine/ActivityLog.h"
#include "engine/X10WindowLinks.h"
#include "engine/cCheck.h"
#include "platform/runtime/Runtime.h"
#include "platform/serial/SerialPort.h"
#include "platform/settings/SettingsStore.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <exception>

namespace homeautomation {

namespace {

const QString DefaultAlert = QStringLiteral("Sensor detected at front door");

// The leading number of a box's text as a 16-bit value; an empty box reads 0.
std::int16_t boxValue(const QString& text) {
    // Rounds down and then clamps, so the cast cannot overflow: "12.7" gives 12, "-0.5" gives -1
    // and "40000" gives 32767.
    const double value = std::floor(common::Val(text));
    return static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0));
}

int floorOf(double value) {
    // The clamp comes before the cast, which would be undefined for a value outside the range of
    // int.
    return static_cast<int>(std::clamp(std::floor(value), -1e6, 1e6));
}

} // namespace

QString DeviceItem::subItem(int column) const {
    return column >= 0 && column < 3 ? columns_[static_cast<std::size_t>(column)] : QString();
}

void DeviceItem::setSubItem(int column, const QString& value) {
    if (column < 0 || column >= 3)
        return;
    // Stored before the callback runs, so a view that refreshes from it reads the new text.
    columns_[static_cast<std::size_t>(column)] = value;
    if (changed)
        changed();
}

void DeviceItem::setSmallIcon(std::int16_t icon) {
    icon_ = icon;
    if (changed)
        changed();
}

// The status bar as the activity log reaches it.
class SensorIO::Status : public engine::StatusLineLink {
public:
    explicit Status(SensorIO& window) : window_(window) {}
    void showStatus(const QString& text) override { window_.showMessage(text); }

private:
    SensorIO& window_;
};

SensorIO::SensorIO(platform::runtime::Runtime& runtime, platform::serial::SerialPort& port,
                   platform::settings::SettingsStore& store, QString appFolder)
    : runtime_(runtime), port_(port), store_(store), appFolder_(std::move(appFolder)),
      statusDisplay_(std::make_unique<Status>(*this)),
      x10_(runtime, port, static_cast<SensorIOLink&>(*this), static_cast<CameraAlarmLink&>(*this)),
      stepGuard_(runtime.createTimer()) {
    menuVisible_.fill(true);
    stepGuard_->setInterval(StepGuardMs);
    stepGuard_->setHandler([this] {
        stepGuard_->setEnabled(false);
        // The interface never answered: the send is given up and the next appliance goes.
        x10_.changeStatus(X10Protocol::RxIdle);
        NextSensor();
    });
}

// Defined here, after Status, because destroying statusDisplay_ needs the complete type.
SensorIO::~SensorIO() = default;

void SensorIO::changed() {
    if (view_)
        view_->modelChanged();
}

void SensorIO::showMessage(const QString& text) {
    status_ = text;
    if (view_)
        view_->showMessage(text);
}

void SensorIO::WriteLog(const QString& message) {
    const engine::ActivityLog log(runtime_.clock(), appFolder_);
    log.WriteActivityLog(QStringLiteral("X10"), message, QStringLiteral("Sentiv"), *statusDisplay_,
                         host_ && host_->recordActivities());
}

bool SensorIO::detecting() const {
    return host_ && host_->Startnow() == 1;
}

bool SensorIO::isEnable(int worker) const {
    const engine::cCheck* w = host_ ? host_->CameraWorker(worker) : nullptr;
    return w && w->isEnable();
}

void SensorIO::raiseSensorAlarm(int worker, const QString& text) {
    if (engine::cCheck* w = host_ ? host_->CameraWorker(worker) : nullptr) {
        w->raiseSensorAlarm(text);
    }
}

// ---- settings

void SensorIO::Form_Load() {
    loadSettings();
    ReadSensorLst();
    x10_.changeStatus(X10Protocol::RxIdle);
    x10_.AllOnIndex = -1;
    busy_ = false;
    changed();
}

// Each key stands on its own: one that does not convert takes its own default.
void SensorIO::loadSettings() {
    settings_.load(store_);
    chooseHouse(houseChoice());
    chooseAppHouse(appHouseChoice());
    x10_.wireless = settings_.wireless();
    chooseComPort(comPortChoice());
}

void SensorIO::saveSettings() {
    settings_.setWireless(x10_.wireless);
    store_.beginBatch();
    try {
        settings_.save(store_);
    } catch (...) {
        store_.endBatch();
        throw;
    }
    store_.endBatch();
}

void SensorIO::setWireless(bool wireless) {
    x10_.wireless = wireless;
    settings_.setWireless(wireless);
}

void SensorIO::Form_Unload() {
    writeDeviceList();
    stepGuard_->setEnabled(false);
    for (int i = 0; i < x10_.ModuleCount(); ++i)
        x10_.Modules(i).StopTimer();
    // Comes last because it can throw, and by then the guard and the entries' timers are already
    // stopped.
    saveSettings();
}

void SensorIO::Release() {
    stepGuard_->setEnabled(false);
    // An error while closing the port is swallowed, so that releasing the window goes through.
    try {
        if (port_.isOpen())
            port_.close();
    } catch (const std::exception&) {
    }
}

std::int16_t SensorIO::maxRetry() const {
    try {
        return common::toInt16(retryText());
    } catch (const std::exception&) {
        return 3;
    }
}

QString SensorIO::houseLetter(int position) const {
    return position >= 0 && position < HouseChoices ? QString(QChar('A' + position)) : QString();
}

void SensorIO::chooseHouse(int position) {
    settings_.setSensorHouse(position);
    x10_.setSensorHouse(position);
    changed();
}

void SensorIO::chooseAppHouse(int position) {
    settings_.setApplianceHouse(position);
    x10_.setAppHouse(position);
    changed();
}

void SensorIO::chooseComPort(int position) {
    settings_.setComPort(position);
    if (position >= 0 && position < PortChoices)
        x10_.InitSensor(position, QString::number(position + 1));
    changed();
}

// ---- lists

void SensorIO::select(int list, int row) {
    const int count = static_cast<int>(lists_.at(list).size());
    // Keeps selected_ either at a valid row or at -1, which lets selectedItem index the list
    // without a further check.
    selected_.at(list) = row >= 0 && row < count ? row : -1;
}

DeviceItem* SensorIO::selectedItem(int list) const {
    const int row = selected_.at(list);
    return row >= 0 ? lists_.at(list)[static_cast<std::size_t>(row)].get() : nullptr;
}

void SensorIO::AddModule(const QString& name, int list, std::int16_t unit, std::int16_t aux,
                         const QString& vfile) {
    const std::int16_t index = x10_.ModuleCount();
    auto item = std::make_unique<DeviceItem>(index, name);
    item->setSubItem(2, QString::number(aux));
    item->setSubItem(1, QStringLiteral("%1").arg(unit, 2, 10, QLatin1Char('0')));
    item->changed = [this] { changed(); };
    x10_.AddEntry(list == 0, unit, aux, vfile, item.get(), maxRetry(), lostConnectionAlert());
    lists_.at(list).push_back(std::move(item));
    changed();
}

void SensorIO::ADDSID_Click() {
    if (locked_ || (tab_ != SensorTab && tab_ != ApplianceTab) ||
        lists_.at(tab_).size() >= MaxListItems)
        return;
    // Deleted entries count too, as DELSID_Click leaves them in x10_: after three additions and
    // one deletion the next number is 4.
    const auto n = static_cast<std::int16_t>(x10_.ModuleCount() + 1);
    if (tab_ == SensorTab)
        AddModule(QStringLiteral("Sensor") + QString::number(n), 0, n,
                  static_cast<std::int16_t>(cameraChoice_ + 1), DefaultAlert);
    else
        AddModule(QStringLiteral("Module") + QString::number(n), 1, n, 100, QString());
}

void SensorIO::DELSID_Click() {
    if (locked_ || (tab_ != SensorTab && tab_ != ApplianceTab) || x10_.ModuleCount() == 0)
        return;
    const int row = selected_.at(tab_);
    if (row < 0)
        return;
    auto& items = lists_.at(tab_);
    ModemCls& entry = entryOf(*items[static_cast<std::size_t>(row)]);
    // The entry is marked as deleted but stays in x10_, because removing it would shift the
    // indexes that other items hold. Its pointer must be cleared before the erase below destroys
    // the item.
    entry.Sid = -1;
    entry.StopTimer();
    entry.lvobj = nullptr;
    items.erase(items.begin() + row);
    // The rows below have moved up, so the old number would now select a different item.
    selected_.at(tab_) = -1;
    changed();
}

bool SensorIO::ChangeUID(const QString& answer) {
    DeviceItem* item = tab_ == SensorTab || tab_ == ApplianceTab ? selectedItem(tab_) : nullptr;
    if (!item || answer.isEmpty()) // nothing chosen, or the box cancelled
        return false;
    const bool digits = answer.size() <= 2 && std::all_of(answer.begin(), answer.end(),
                                                          [](QChar c) { return c.isDigit(); });
    const int unit = digits ? answer.toInt() : 0;
    if (unit < 1 || unit > 16) {
        showMessage(QStringLiteral("The unit code must be from 1 to 16"));
        return false;
    }
    item->setSubItem(1, answer);
    entryOf(*item).Sid = static_cast<std::int16_t>(unit);
    return true;
}

void SensorIO::Rename(const QString& name) {
    if (DeviceItem* item =
            tab_ == SensorTab || tab_ == ApplianceTab ? selectedItem(tab_) : nullptr) {
        item->setText(name);
        changed();
    }
}

void SensorIO::Update_Click() {
    if (DeviceItem* item = selectedItem(0))
        entryOf(*item).Vfile = alertText_;
}

void SensorIO::listClick(int list) {
    DeviceItem* item = selectedItem(list);
    if (!item)
        return;
    // Column 2 means different things in the two lists: the light value of an appliance, the
    // camera number of a sensor.
    if (list == 1) {
        lightText_ = item->subItem(2);
    } else {
        // Camera numbers count from 1: 3 selects position 2 and 0 clears the choice. A number
        // beyond the choices leaves the box as it was.
        const int camera = boxValue(item->subItem(2));
        if (camera == 0)
            cameraChoice_ = -1;
        else if (camera >= 1 && camera <= cameraChoices_.size())
            cameraChoice_ = camera - 1;
        alertText_ = entryOf(*item).Vfile;
    }
    changed();
}

void SensorIO::renameCameraChoice(int index, const QString& name) {
    if (index < 0 || index >= cameraChoices_.size())
        return;
    cameraChoices_[index] = name;
    changed();
}

void SensorIO::chooseCamera(int position) {
    cameraChoice_ = position;
    if (tab_ == SensorTab) {
        if (DeviceItem* item = selectedItem(0)) {
            ModemCls& entry = entryOf(*item);
            // Position -1, no camera, is stored as 0, which listClick turns back into -1.
            entry.Aux1 = static_cast<std::int16_t>(position + 1);
            // The column has to follow Aux1, since listClick and writeDeviceList read the camera
            // from the column.
            item->setSubItem(2, QString::number(entry.Aux1));
        }
    }
    changed();
}

void SensorIO::changeTab(int tab) {
    tab_ = tab;
    const auto show = [&](std::initializer_list<MenuEntry> entries, bool visible) {
        for (MenuEntry e : entries)
            menuVisible_.at(e) = visible;
    };
    switch (tab) {
    case SensorTab:
        show({MenuTurnOn, MenuTurnOff, MenuAllLightOn, MenuAllUnitOff}, false);
        show({MenuStatusReport, MenuUnitCode}, true);
        addDeleteVisible_ = true;
        break;
    case ApplianceTab:
        show({MenuTurnOn, MenuTurnOff}, true);
        if (x10_.wireless)
            show({MenuAllLightOn, MenuAllUnitOff, MenuStatusReport, MenuUnitCode}, false);
        else
            show({MenuAllLightOn, MenuAllUnitOff}, true);
        addDeleteVisible_ = true;
        // Opening the tab selects the first appliance and loads its light value, so the arrows
        // have something to act on.
        if (!lists_[1].empty()) {
            selected_[1] = 0;
            lightText_ = lists_[1].front()->subItem(2);
        }
        break;
    default:
        show({MenuTurnOn, MenuTurnOff, MenuAllLightOn, MenuAllUnitOff, MenuStatusReport,
              MenuUnitCode},
             false);
        addDeleteVisible_ = false;
        break;
    }
    changed();
}

// ---- lock

void SensorIO::StartSensor() {
    locked_ = true;
    for (int i = 0; i < x10_.ModuleCount(); ++i) {
        x10_.Modules(i).Maxretry = maxRetry();
        x10_.Modules(i).LoseConnectAlert = lostConnectionAlert();
    }
    x10_.changeStatus(X10Protocol::RxIdle);
    // A sequence left from before must not keep the alarms from switching the appliances.
    cancelSequence();
    changed();
}

void SensorIO::EnableSensor() {
    locked_ = false;
    changed();
}

// ---- turn-all-on

void SensorIO::cancelSequence() {
    // All three change together. With the guard left running, its handler would call NextSensor,
    // which raises -1 to 0 and would start the sequence from the first appliance again.
    x10_.AllOnIndex = -1;
    busy_ = false;
    stepGuard_->setEnabled(false);
}

void SensorIO::TurnAllOn() {
    // A second start while a sequence runs is ignored, so it does not jump back to the first
    // appliance.
    if (lists_[1].empty() || busy_)
        return;
    busy_ = true;
    x10_.AllOnIndex = 0;
    stepSequence();
}

void SensorIO::NextSensor() {
    // The answered appliance's guard is stopped first; stepSequence starts it anew if another send
    // begins.
    stepGuard_->setEnabled(false);
    ++x10_.AllOnIndex;
    stepSequence();
}

// Steps from AllOnIndex on; an appliance that cannot be sent to is passed over.
void SensorIO::stepSequence() {
    while (x10_.AllOnIndex >= 0 && x10_.AllOnIndex < static_cast<int>(lists_[1].size())) {
        // One send is under way after this, and the loop is left until NextSensor comes. When no
        // appliance can be sent to, the loop runs to the end and frees busy_ at once.
        if (SetModuleLight(x10_.AllOnIndex)) {
            stepGuard_->setEnabled(true);
            return;
        }
        ++x10_.AllOnIndex;
    }
    x10_.AllOnIndex = -1;
    busy_ = false;
}

bool SensorIO::SetModuleLight(int index) {
    const DeviceItem& item = *lists_[1][static_cast<std::size_t>(index)];
    const std::int16_t light = boxValue(item.subItem(2));
    const std::int16_t unit = boxValue(item.subItem(1));
    if (!x10_.wireless) {
        if (x10_.RxState() != X10Protocol::RxIdle)
            return false;
        const QString letter = houseLetter(appHouseChoice());
        if (light >= 100) {
            x10_.SendX10Command(letter, x10_.AppHouseCode, FunctionOn, ModemCls::HeaderFunction,
                                unit);
        } else if (light <= 0) {
            x10_.SendX10Command(letter, x10_.AppHouseCode, FunctionOff, ModemCls::HeaderFunction,
                                unit);
        } else {
            const int steps = std::clamp(floorOf((100 - light) / 100.0 * 22), 0, MaxDimSteps);
            x10_.SendX10Command(letter, x10_.AppHouseCode, FunctionDim,
                                dimHeader(static_cast<std::int16_t>(steps)), unit);
        }
        return x10_.RxState() == X10Protocol::RxAwaitChecksum;
    }
    const QString word = light >= 100 ? QStringLiteral("Turn On ")
                         : light <= 0 ? QStringLiteral("Turn Off ")
                                      : QStringLiteral("Turn Bright ");
    WriteLog(word + item.text());
    ModemCls& entry = entryOf(item);
    if (!port_.isOpen() || entry.Sid < 0)
        return false;
    entry.SendCM17A(x10_.appHouseNumber(), light > 0 ? FunctionOn : FunctionOff, 1, true);
    return entry.getStatus() == ModemCls::EntryCallNext;
}

// ---- manual commands

void SensorIO::menuCommand(MenuEntry menu) {
    if (tab_ != SensorTab && tab_ != ApplianceTab)
        return;
    DeviceItem* item = selectedItem(tab_);
    if (!item)
        return;
    if (menu < 0 || menu >= MenuRename)
        return;
    const std::int16_t function = MenuFunctions[static_cast<std::size_t>(menu)];
    cancelSequence();
    const std::int16_t unit = boxValue(item->subItem(1));
    if (!x10_.wireless) {
        const bool sensors = tab_ == SensorTab;
        x10_.SendX10Command(houseLetter(sensors ? houseChoice() : appHouseChoice()),
                            sensors ? x10_.SensorHouseCode : x10_.AppHouseCode, function,
                            ModemCls::HeaderFunction, unit);
        return;
    }
    if (function != FunctionOn && function != FunctionOff)
        return;
    const std::int16_t index = x10_.InList(unit);
    if (index >= 0)
        x10_.Modules(index).SendCM17A(x10_.appHouseNumber(), function, 1, false);
}

std::int16_t SensorIO::lightValue() const {
    return boxValue(lightText_);
}

void SensorIO::UpDown_Press() {
    DeviceItem* item = selectedItem(1);
    if (!item)
        return;
    // Taken from the box before the next line overwrites it. UpDown_Arrow measures its change from
    // oldLight_, so this has to run first.
    oldLight_ = lightValue();
    lightText_ = item->subItem(2);
    changed();
}

void SensorIO::UpDown_Arrow(bool up) {
    lightText_ = QString::number(std::clamp(lightValue() + (up ? 10 : -10), 0, 100));
    DeviceItem* item = selectedItem(1);
    if (!item) {
        changed();
        return;
    }
    // The appliance's own entry: a sensor of the same unit is not the lamp being dimmed.
    ModemCls& entry = entryOf(*item);
    if (entry.getStatus() != ModemCls::EntryIdle) {
        changed();
        return;
    }
    if (up)
        cancelSequence();
    const int now = lightValue();
    const std::int16_t unit = boxValue(item->subItem(1));
    std::int16_t function = FunctionDim;
    int amount = 0; // steps of 100/22 percent, or RF frames of 5 percent
    if (up) {
        function = oldLight_ != 0 ? FunctionBright : FunctionDim;
        const int from = oldLight_ != 0 ? now - oldLight_ : 100 - now;
        amount = x10_.wireless ? floorOf(from / 5.0) : floorOf(from / 100.0 * 22);
    } else if (now == 0) {
        function = FunctionOff;
        amount = x10_.wireless ? 1 : 0;
    } else {
        amount = x10_.wireless ? floorOf((oldLight_ - now) / 5.0)
                               : floorOf((oldLight_ - now) / 100.0 * 22);
    }
    if (!x10_.wireless) {
        const auto steps = static_cast<std::int16_t>(std::clamp(amount, 0, MaxDimSteps));
        const std::int16_t header =
            function == FunctionOff ? std::int16_t(ModemCls::HeaderFunction) : dimHeader(steps);
        x10_.SendX10Command(houseLetter(appHouseChoice()), x10_.AppHouseCode, function, header,
                            unit);
    } else {
        entry.SendCM17A(x10_.appHouseNumber(), function,
                        static_cast<std::int16_t>(std::clamp(amount, 0, MaxRfRepeats)), false);
    }
    item->setSubItem(2, lightText_);
    changed();
}

// ---- remote viewers

void SensorIO::RemoteX10command(const QString& house, std::int16_t unit, std::int16_t command) {
    if (command != FunctionOn && command != FunctionOff)
        return;
    // The viewer's unit must belong to an appliance in the list, with the shown text and the entry
    // agreeing on it. A sensor's unit does not qualify.
    const bool listed = std::any_of(lists_[1].begin(), lists_[1].end(), [&](const auto& item) {
        return boxValue(item->subItem(1)) == unit && entryOf(*item).Sid == unit;
    });
    if (!listed || unit < 1 || unit > 16)
        return;
    // By wire the command and the sequence would share one receive state, so the sequence gives
    // way. RF sends do not use that state, and a sequence there goes on.
    if (!x10_.wireless)
        cancelSequence();
    x10_.RemoteX10command(house, unit, command);
}

// ---- device list file

QString SensorIO::deviceListPath() const {
    return appFolder_ + QStringLiteral("/Sensor.lst");
}

bool SensorIO::writeDeviceList() {
    // QSaveFile writes to a temporary file and replaces the list on commit, so a failure leaves
    // the earlier list in place.
    QSaveFile file(deviceListPath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QString text;
    for (int list = 0; list < 2; ++list) {
        for (const auto& item : lists_[static_cast<std::size_t>(list)]) {
            // Each line holds the list number, name, unit, value and alert text. An appliance
            // "Lamp" of unit 5 at 50 gives 1,"Lamp",5,50,"" and a line end. Deleted entries do not
            // appear, as their items have left the lists.
            const ModemCls& entry = x10_.Modules(item->entry());
            // Names and alert texts go out as they are, quotes included.
            text += QString::number(list) + QStringLiteral(",\"") + item->text() +
                    QStringLiteral("\",") + QString::number(entry.Sid) + QLatin1Char(',') +
                    QString::number(boxValue(item->subItem(2))) + QStringLiteral(",\"") +
                    entry.Vfile + QStringLiteral("\"\r\n");
        }
    }
    file.write(text.toLocal8Bit());
    // Also reports a failed write: commit returns false when an earlier write went wrong.
    return file.commit();
}

namespace {
// One line of the device list: list,"name",unit,aux,"alert text". Quotes inside the texts are
// written as they are, so a name ends at the last "," followed by two numbers and a quote.
const QRegularExpression
    DeviceLine(QStringLiteral("^(-?\\d+),\"(.*)\",(-?\\d+),(-?\\d+),\"(.*)\"$"),
               QRegularExpression::DotMatchesEverythingOption);

std::optional<std::int16_t> shortNumber(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < -32768 || value > 32767)
        return std::nullopt;
    return static_cast<std::int16_t>(value);
}
} // namespace

void SensorIO::ReadSensorLst() {
    QFile file(deviceListPath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromLocal8Bit(file.readAll());
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    int skipped = 0;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = DeviceLine.match(line);
        const auto list = shortNumber(match.captured(1));
        const auto unit = shortNumber(match.captured(3));
        const auto aux = shortNumber(match.captured(4));
        if (!match.hasMatch() || !list || (*list != 0 && *list != 1) || !unit || !aux ||
            lists_.at(*list).size() >= MaxListItems) {
            ++skipped;
            continue;
        }
        AddModule(match.captured(2), *list, *unit, *aux, match.captured(5));
    }
    if (skipped > 0)
        showMessage(QStringLiteral("%1 line(s) of Sensor.lst could not be read and were skipped.")
                        .arg(skipped));
}

} // namespace homeautomation
