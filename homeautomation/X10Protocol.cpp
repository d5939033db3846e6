/*
 * Runs the serial conversation with the X10 interface as a state machine: OnComm passes received
 * bytes to ProcessCommByte, and rxState_ decides what they mean. Uploads go to ExeFunction and RF
 * frames to ExeMr26a, which update icons and light values, alert cameras and log. SendX10Command
 * starts a send only from RxIdle and does not wait; the answers come back through the same machine
 * until endSend, answerMissing or lostPort ends the send. InitSensor has to choose the port first,
 * since reopening after a loss uses its choice. An entry's position in modules_ is its index, with
 * -1 for not listed.
 */
#include "homeautomation/X10Protocol.h"

#include "common/Conversions.h"
#include "homeautomation/HexText.h"
#include "platform/runtime/Runtime.h"
#include "platform/serial/SerialPort.h"

#include <exception>
#include <utility>

namespace homeautomation {

namespace {

constexpr std::uint8_t PowerFail = 0xA5;
constexpr std::uint8_t PowerFailAnswer = 0x9B;
constexpr std::uint8_t ReadyToReceive = 0xC3;
constexpr std::uint8_t RfStart = 0xD5;
constexpr std::uint8_t RfSecond = 0xAA;
constexpr std::uint8_t RfEnd = 0xAD;
// An upload decodes at most the eight bytes its mask covers.
constexpr int MaxUploadBytes = 8;
// Accepted RF frames: repeats of group commands and of the same appliance are ignored this long.
constexpr std::int32_t RfGroupWindow = 640;
constexpr std::int32_t RfRepeatWindow = 1000;
// An RF Dim or Bright frame carries no amount, so each accepted one moves the light value by this
// fixed step.
constexpr std::int16_t RfBrightStep = 11;

// Holds the decode guard for one decoder run.
class DecoderRunning {
public:
    explicit DecoderRunning(bool& guard) : guard_(guard) { guard_ = true; }
    // Runs on an exception too; a guard left set would keep later uploads and RF frames from being
    // decoded.
    ~DecoderRunning() { guard_ = false; }
    DecoderRunning(const DecoderRunning&) = delete;
    DecoderRunning& operator=(const DecoderRunning&) = delete;

private:
    bool& guard_;
};

std::int16_t lightValue(const EntryItem& item) {
    const double value = common::Val(item.subItem(2));
    // Converting a double outside the 16-bit range is undefined in C++, so such a text reads as
    // -1.
    return value < -32768 || value > 32767 ? std::int16_t(-1) : static_cast<std::int16_t>(value);
}

} // namespace

X10Protocol::X10Protocol(platform::runtime::Runtime& runtime, platform::serial::SerialPort& port,
                         SensorIOLink& host, CameraAlarmLink& cameras)
    : runtime_(runtime), port_(port), host_(host), cameras_(cameras),
      reopenTimer_(runtime.createTimer()), answerGuard_(runtime.createTimer()) {
    // The handlers capture this while the port is only referenced here, so the destructor has to
    // take them out again.
    port_.setReceiveHandler([this] { OnComm(); });
    port_.setLostHandler([this] { lostPort(); });
    reopenTimer_->setInterval(ReopenRetryMs);
    reopenTimer_->setHandler([this] { retryPort(); });
    answerGuard_->setInterval(AnswerWaitMs);
    answerGuard_->setHandler([this] { answerMissing(); });
}

X10Protocol::~X10Protocol() {
    port_.setReceiveHandler({});
    port_.setLostHandler({});
}

// A chooser index of -1 becomes number 0, which GetCode counts as house A.
void X10Protocol::setSensorHouse(int chooserIndex) {
    SensorHouseCode = GetCode(static_cast<std::int16_t>(chooserIndex + 1));
}

// The house is kept in three forms that must change together: the code for comparing, the number
// for RF sends and the letter for lookups. Index -1 gives house A's code, number 0 and an empty
// letter, which InModuleList still matches because GetCode counts both as house 1.
void X10Protocol::setAppHouse(int chooserIndex) {
    AppHouseCode = GetCode(static_cast<std::int16_t>(chooserIndex + 1));
    appHouseNumber_ = static_cast<std::int16_t>(chooserIndex + 1);
    appHouseLetter_ =
        chooserIndex >= 0 && chooserIndex < 16 ? QString(QChar('A' + chooserIndex)) : QString();
}

void X10Protocol::InitSensor(int chooserIndex, const QString& portText) {
    portChoice_ = chooserIndex;
    portText_ = portText;
    // A choice of port ends any reopening under way. If openPort fails here the failure is logged
    // but the reopen timer stays off; lostPort is what starts it.
    reopenTimer_->setEnabled(false);
    portLost_ = false;
    changeStatus(RxIdle);
    host_.WriteLog((openPort() ? QStringLiteral("Connect to Comm Port ")
                               : QStringLiteral("Error Connect to Comm Port ")) +
                   portText);
}

bool X10Protocol::openPort() {
    try {
        if (port_.isOpen())
            port_.close();
        // The choice counts from 0 and port numbers from 1, so choice 2 opens port 3.
        port_.setCommPort(portChoice_ + 1);
        port_.setSettings(wireless ? QStringLiteral("9600,n,8,1") : QStringLiteral("4800,n,8,1"));
        // The RF transmitter is clocked by dropping these lines.
        port_.setDTREnable(true);
        port_.setRTSEnable(true);
        port_.open();
        runtime_.pumpEvents();
        // Bytes that came in during the opening are dropped, so that the first one read afterwards
        // starts a message.
        FlushComm();
        return true;
    } catch (const std::exception&) {
        // Nothing is logged here: InitSensor reports the failure, while retryPort stays quiet and
        // leaves its timer running.
        return false;
    }
}

void X10Protocol::lostPort() {
    // This has to come before changeStatus, because a state other than RxIdle is what tells that
    // an exchange was cut off.
    if (ModemCls* entry = entryAt(sendIndex_); entry && rxState_ != RxIdle)
        entry->giveUp();
    // The loss is the one line said about it.
    answerGuard_->setEnabled(false);
    sendText_.clear();
    changeStatus(RxIdle);
    FlushComm();
    // Closing a port that has gone can throw as well; the loss must still be noted and the
    // reopening started.
    try {
        if (port_.isOpen())
            port_.close();
    } catch (const std::exception&) {
    }
    // portLost_ keeps the log to one line per loss, even when lostPort runs again before the port
    // is back.
    if (!portLost_ && portChoice_ >= 0) {
        portLost_ = true;
        host_.WriteLog(QStringLiteral("Error Connect to Comm Port ") + portText_);
    }
    if (portChoice_ >= 0)
        reopenTimer_->setEnabled(true);
}

// Only while detection runs; a user's choice of the port reopens it at any time.
void X10Protocol::retryPort() {
    // The order matters: openPort is tried only when the port is lost and detection runs. If a
    // test fails, the timer stays enabled for another try.
    if (!portLost_ || !cameras_.detecting() || !openPort())
        return;
    reopenTimer_->setEnabled(false);
    portLost_ = false;
    changeStatus(RxIdle);
    host_.WriteLog(QStringLiteral("Connect to Comm Port ") + portText_);
}

void X10Protocol::changeStatus(std::int32_t st) {
    rxState_ = st;
}

void X10Protocol::FlushComm() {
    // Both buffers have to go, since bytes left in either would be read as part of the next
    // message.
    port_.clearInput();
    rxBuffer_.clear();
}

// modules_ owns the entry through a pointer, so the returned reference stays valid when later
// entries are added. The item stays owned by the caller and may be null; the code here tests lvobj
// before using it.
ModemCls& X10Protocol::AddEntry(bool sensor, std::int16_t unit, std::int16_t aux,
                                const QString& vfile, EntryItem* item, std::int16_t maxretry,
                                bool loseConnectAlert) {
    auto entry = std::make_unique<ModemCls>(runtime_, port_, static_cast<X10ProtocolLink&>(*this));
    entry->isSensor = sensor;
    entry->Sid = unit;
    entry->Aux1 = aux;
    entry->Vfile = vfile;
    entry->lvobj = item;
    entry->Maxretry = maxretry;
    entry->LoseConnectAlert = loseConnectAlert;
    modules_.push_back(std::move(entry));
    return *modules_.back();
}

void X10Protocol::showMessage(const QString& text) {
    host_.showMessage(text);
}

void X10Protocol::NextButton_Click() {
    host_.NextButton_Click();
}

// The receive event: one machine step. Nothing escapes into the event loop.
void X10Protocol::OnComm() {
    try {
        ProcessCommByte();
    } catch (const std::exception&) {
        lostPort(); // a write to a port that went away
    }
}

void X10Protocol::output(std::uint8_t byte) {
    port_.output(QByteArray(1, static_cast<char>(byte)));
}

void X10Protocol::ProcessCommByte() {
    const QByteArray in = port_.input();
    if (in.isEmpty())
        return;
    // Single-byte states judge the first byte alone, while the whole chunk joins rxBuffer_ for the
    // states that gather several bytes.
    const auto b = static_cast<std::uint8_t>(in.at(0));
    rxBuffer_.append(in);
    switch (rxState_) {
    case RxIdle:
        if (b == ModemCls::Poll) {
            rxBuffer_.clear();
            // The state changes before the answer is written, so whatever the interface sends next
            // is taken as the size byte.
            changeStatus(RxUploadSize);
            output(ReadyToReceive);
        } else if (b == PowerFail) {
            output(PowerFailAnswer);
            host_.WriteLog(QStringLiteral("Power Fail from Sensor"));
        } else if (b == RfStart) {
            rxBuffer_.clear();
            changeStatus(RxRfSecond);
        }
        break;
    case RxUploadSize:
        rxBuffer_.clear();
        // These two values are not taken as a size: the upload is dropped and the machine waits
        // for a new start.
        if (b == ModemCls::Poll || b == PowerFail) {
            changeStatus(RxIdle);
            host_.WriteLog(QStringLiteral("Too Much X10 Signal"));
        } else {
            // The size counts the mask byte too: 3 means a mask and two data bytes. A size of 0
            // gives -1, which ExeFunction raises to 0.
            uploadLength_ = static_cast<std::int16_t>(b - 1);
            changeStatus(RxUploadMask);
        }
        break;
    case RxUploadMask:
        // The mask is kept as text of binary digits, lowest bit last: 0x02 becomes "00000010".
        uploadMask_ = HexToBin(TextToHex(QString(QChar(b))));
        rxBuffer_.clear();
        changeStatus(RxUploadData);
        break;
    case RxUploadData:
        // The data may arrive in pieces, so nothing happens until all of it is there. The guard
        // keeps a receive event that arrives inside a running decoder from starting another.
        if (rxBuffer_.size() >= uploadLength_ && !decodeGuard_) {
            const DecoderRunning running(decodeGuard_);
            // RxIdle comes before the decoding, because NextSensor may send and SendX10Command
            // refuses in any other state.
            changeStatus(RxIdle);
            ExeFunction();
            if (AllOnIndex >= 0)
                host_.NextSensor();
        }
        break;
    case RxAwaitChecksum:
        // The state moves on before the entry sees the byte, since the entry may change it: RxIdle
        // afterwards means the send ended unconfirmed, any other state that an answer is still
        // awaited.
        changeStatus(RxAwaitReady);
        if (ModemCls* entry = entryAt(sendIndex_)) {
            entry->IncomeMessage(RxAwaitChecksum, b);
            if (rxState_ == RxIdle)
                endSend(false);
            else
                waitForAnswer();
        } else {
            changeStatus(RxIdle);
        }
        break;
    case RxAwaitReady:
        if (ModemCls* entry = entryAt(sendIndex_)) {
            const bool done = entry->IncomeMessage(RxAwaitReady, b);
            if (done || rxState_ == RxIdle)
                endSend(done);
            else
                waitForAnswer();
            // This comes after endSend: the next step may start a send of its own, whose text and
            // answer guard endSend would otherwise clear.
            if (done && AllOnIndex >= 0)
                host_.NextSensor();
        } else {
            changeStatus(RxIdle);
        }
        break;
    case RxRfSecond:
        if (b == RfSecond)
            rxBuffer_.clear();
        changeStatus(b == RfSecond ? RxRfPayload : RxIdle);
        break;
    case RxRfPayload:
        if (rxBuffer_.size() >= 2) {
            // The payload is set aside because the end byte still has to decide whether it counts.
            rfPayload_ = rxBuffer_;
            rxBuffer_.clear();
            changeStatus(RxRfEnd);
        }
        break;
    case RxRfEnd:
        rxBuffer_.clear();
        changeStatus(RxIdle);
        // A frame with another end byte is dropped. D5 AA 60 00 AD passes and means On for house
        // A, unit 1.
        if (b == RfEnd && !decodeGuard_) {
            const DecoderRunning running(decodeGuard_);
            ExeMr26a(rfPayload_);
        }
        break;
    default:
        changeStatus(RxIdle);
        break;
    }
    // Stray bytes could pile up, so only the latest are kept. Upload data is left whole, as it
    // waits for its full length.
    if (rxState_ != RxUploadData && rxBuffer_.size() > RxBufferLimit)
        rxBuffer_.remove(0, rxBuffer_.size() - RxBufferLimit);
}

ModemCls* X10Protocol::entryAt(std::int16_t index) const {
    return index >= 0 && index < ModuleCount() ? modules_[index].get() : nullptr;
}

// Searches sensors and appliances alike; with duplicate units the first entry wins. The range test
// turns a digit that names no unit into -1.
std::int16_t X10Protocol::InList(std::int16_t uin) const {
    if (uin < 1 || uin > 16)
        return -1;
    for (std::size_t i = 0; i < modules_.size(); ++i) {
        if (modules_[i]->Sid == uin)
            return static_cast<std::int16_t>(i);
    }
    return -1;
}

std::int16_t X10Protocol::inSensorList(std::int16_t uin) const {
    if (uin < 1 || uin > 16)
        return -1;
    for (std::size_t i = 0; i < modules_.size(); ++i) {
        if (modules_[i]->isSensor && modules_[i]->Sid == uin)
            return static_cast<std::int16_t>(i);
    }
    return -1;
}

// The letter is compared by its X10 code with the appliance house, and a sensor that has the same
// unit number is passed over.
std::int16_t X10Protocol::InModuleList(const QString& letter, std::int16_t uin) const {
    if (GetCode(houseNumberOf(letter)) != AppHouseCode || uin < 1 || uin > 16)
        return -1;
    for (std::size_t i = 0; i < modules_.size(); ++i) {
        if (!modules_[i]->isSensor && modules_[i]->Sid == uin)
            return static_cast<std::int16_t>(i);
    }
    return -1;
}

// Takes an icon for each kind because the caller does not know which kind of entry has the unit.
// The index goes back unchanged, so that -1 reaches the caller's log line as not listed.
std::int16_t X10Protocol::setIcon(std::int16_t index, std::int16_t Sensor, std::int16_t NonSensor) {
    ModemCls* entry = entryAt(index);
    if (!entry)
        return index;
    if (entry->isSensor) {
        if (entry->lvobj)
            entry->lvobj->setSmallIcon(Sensor);
        // A triggered icon starts the entry's timer and a quiet one stops it, so an Off after an
        // On ends the blinking.
        if (Sensor < IconTriggered)
            entry->StopTimer();
        else
            entry->StartTimer();
    } else if (entry->lvobj) {
        entry->lvobj->setSmallIcon(NonSensor);
    }
    return index;
}

std::int16_t X10Protocol::changeIcon(const QString& uID, std::int16_t Sensor,
                                     std::int16_t NonSensor) {
    return setIcon(InList(unitOfDigit(uID)), Sensor, NonSensor);
}

std::int16_t X10Protocol::changeModuleIcon(const QString& uID, std::int16_t Sensor,
                                           std::int16_t NonSensor) {
    return setIcon(InModuleList(appHouseLetter_, unitOfDigit(uID)), Sensor, NonSensor);
}

std::int16_t X10Protocol::changeSensorHouseIcon(const QString& uID, std::int16_t Sensor,
                                                std::int16_t NonSensor) {
    // With one house for both, the unit may be a sensor or an appliance. With two, an appliance
    // that shares the unit number must not react to the sensor house.
    if (SensorHouseCode == AppHouseCode)
        return changeIcon(uID, Sensor, NonSensor);
    return setIcon(inSensorList(unitOfDigit(uID)), Sensor, NonSensor);
}

std::int16_t X10Protocol::changeLightBy(const QString& uID, std::int16_t delta) {
    const std::int16_t index = InModuleList(appHouseLetter_, unitOfDigit(uID));
    ModemCls* entry = entryAt(index);
    if (entry && entry->lvobj) {
        const int light = lightValue(*entry->lvobj) + delta;
        // A result outside 0-100 is dropped, not clamped: 95 + 11 = 106 leaves 95.
        if (light >= 0 && light <= 100)
            entry->lvobj->setSubItem(2, QString::number(light));
    }
    return index;
}

std::int16_t X10Protocol::changeLight(const QString& uID, const QByteArray& lValue, bool pn) {
    // Without an amount only the entry is looked up, so that the log can still name it.
    if (lValue.isEmpty())
        return InModuleList(appHouseLetter_, unitOfDigit(uID));
    // A dim amount runs 0 to 210.
    const std::int16_t amount =
        common::toInt16(static_cast<std::uint8_t>(lValue.at(0)) / 210.0 * 100);
    // An amount byte of 105 gives 105 / 210 * 100 = 50, added for Bright and subtracted for Dim.
    return changeLightBy(uID, static_cast<std::int16_t>(pn ? amount : -amount));
}

std::int16_t X10Protocol::changeBright(const QString& uID, std::int16_t Lighvalue) {
    return changeLightBy(uID, Lighvalue);
}

// Cameras are numbered from 1 and workers from 0. Nothing is raised unless detection runs and the
// worker is enabled.
void X10Protocol::alertCamera(std::int16_t camera, const QString& Vfile) {
    if (cameras_.detecting() && cameras_.isEnable(camera - 1))
        cameras_.raiseSensorAlarm(camera - 1, Vfile);
}

QString X10Protocol::signalLine(const QString& word, std::int16_t index) const {
    const ModemCls* entry = entryAt(index);
    if (entry && entry->lvobj)
        return QStringLiteral("Signal ") + word + QStringLiteral(" from ") + entry->lvobj->text();
    return QStringLiteral("Signal ") + word;
}

QString X10Protocol::houseLetterOfCode(std::int16_t code) {
    const std::int32_t index = hexTextValue(CDevicecode(code));
    // Code 6 gives "0" and so "A"; a value that is no code falls outside the range and gives an
    // empty text.
    return index >= 0 && index < 16 ? QString(QChar('A' + index)) : QString();
}

// Walks the upload byte by byte: address bytes of the chosen houses gather in addresses, and a
// function byte then acts on them. With house A chosen, mask 0x02 and data 0x66 0x62, the first
// byte adds digit "0" and the second is function 2, so unit 1 gets an On.
void X10Protocol::ExeFunction() {
    QStringList addresses;
    bool skip = false;
    std::int16_t index = 0;
    const qsizetype length =
        std::max<qsizetype>(std::min<qsizetype>(uploadLength_, rxBuffer_.size()), 0);
    // The upload is copied out and removed first, so that bytes received during the decoding
    // cannot alter it and those after it stay in the buffer.
    const QByteArray data = rxBuffer_.left(length);
    rxBuffer_.remove(0, length);

    for (qsizetype d = 1; d <= std::min<qsizetype>(length, MaxUploadBytes); ++d) {
        const char byte = data.at(d - 1);
        const std::int16_t house = HighNibble(byte);
        const std::int16_t code = LowNibble(byte);
        if (skip) {
            skip = false;
            continue;
        }
        const bool ours = house == SensorHouseCode || house == AppHouseCode;
        // Data byte d belongs to mask bit d - 1, counted from the lowest, hence position 8 - d in
        // the text; a 1 marks a function, a 0 an address.
        const bool function = uploadMask_.size() == 8 && uploadMask_.at(8 - d) == QLatin1Char('1');
        if (!function) {
            if (ours)
                addresses.append(CDevicecode(code));
            continue;
        }
        if (!ours)
            continue;
        const bool sensorHouse = house == SensorHouseCode;
        // The amount of a Dim or Bright is the next byte of this upload, when there is one.
        const QByteArray amount = d < length ? data.mid(d, 1) : QByteArray();
        const X10FunctionInfo* info = x10Function(code);
        // A code that names no function ends as Unsupported, so info is followed below only when
        // it is not null.
        X10Received received = info ? info->received : X10Received::Unsupported;
        // Without an address before it, only a function that can act on the last one counts.
        if (addresses.isEmpty() && received == X10Received::Addressed)
            received = X10Received::Unsupported;
        const QString word = received == X10Received::Unsupported
                                 ? QStringLiteral("Unsupport function ") + QString::number(code)
                                 : QString::fromLatin1(info->name);
        if (addresses.isEmpty()) {
            const bool light = code == FunctionDim || code == FunctionBright;
            if (received == X10Received::OrLast && !(light && lastAddress_.isEmpty()))
                index = runFunction(*info, lastAddress_, sensorHouse, amount, skip);
            host_.WriteLog(index < 0 ? QStringLiteral("Warning:Signal from Unlist Module ")
                                     : signalLine(word, index));
            continue;
        }
        for (const QString& a : std::as_const(addresses)) {
            if (received != X10Received::Unsupported)
                index = runFunction(*info, a, sensorHouse, amount, skip);
            // A unit in no list is named from the message itself: house code 6 and digit "2" log
            // as A3.
            host_.WriteLog(index < 0
                               ? QStringLiteral("Warning:Signal from Unlist Module ") +
                                     houseLetterOfCode(house) + QString::number(unitOfDigit(a))
                               : signalLine(word, index));
        }
    }
}

std::int16_t X10Protocol::runFunction(const X10FunctionInfo& info, const QString& address,
                                      bool sensorHouse, const QByteArray& amount, bool& skip) {
    const auto changeByHouse = [&](std::int16_t sensorIcon, std::int16_t applianceIcon) {
        return sensorHouse ? changeSensorHouseIcon(address, sensorIcon, applianceIcon)
                           : changeModuleIcon(address, sensorIcon, applianceIcon);
    };
    switch (info.code) {
    case FunctionOn:
    case FunctionOff: {
        // On means triggered for a sensor and switched on for an appliance; Off means quiet or
        // switched off.
        const bool on = info.marksOn;
        const std::int16_t index =
            on ? changeByHouse(IconTriggered, IconOn) : changeByHouse(IconOn, IconOff);
        if (const ModemCls* entry = entryAt(index)) {
            // An appliance is remembered for a later Dim, Bright or status that comes without an
            // address. A sensor's On alerts the camera in its Aux1 instead.
            if (!entry->isSensor)
                lastAddress_ = address;
            else if (on)
                alertCamera(entry->Aux1, entry->Vfile);
        }
        return index;
    }
    case FunctionDim:
    case FunctionBright:
        skip = true; // the next byte is the amount
        return changeLight(address, amount, info.code == FunctionBright);
    default: // StatusOn and StatusOff
        return changeByHouse(info.marksOn ? IconOn : IconOff, IconOff);
    }
}

void X10Protocol::ExeMr26a(const QByteArray& MrD) {
    if (MrD.size() < 2)
        return;
    const RfCommand command =
        decodeRfPayload(static_cast<std::uint8_t>(MrD.at(0)), static_cast<std::uint8_t>(MrD.at(1)));
    // The frame gives a house number while the chosen houses are kept as X10 codes, so it is
    // converted before the comparison.
    const std::int16_t house = GetCode(command.houseNumber);
    if (house != SensorHouseCode && house != AppHouseCode)
        return;
    const common::Tick now = runtime_.clock().tickCount();
    const std::int32_t elapsed = common::tickDiff(now, lastRfTick_);
    // A difference below 0 means the last frame lies too far back to tell: never a repeat.
    const auto within = [&](std::int32_t window) {
        return rfAccepted_ && elapsed >= 0 && elapsed < window;
    };

    QString word;
    std::int16_t index = 0;
    std::int16_t unitShown = 0;
    if (const X10FunctionInfo* group = x10FunctionOfRfByte(command.b2)) {
        if (within(RfGroupWindow))
            return;
        // Only accepted frames set the tick, so ignored repeats do not lengthen the window: a
        // button held down passes again once it has run out.
        lastRfTick_ = now;
        rfAccepted_ = true;
        word = QString::fromLatin1(group->name);
        if (group->code == AllLightsOn || group->code == AllUnitsOff) {
            const bool allOn = group->code == AllLightsOn;
            // The frame names no unit, so each listed appliance is marked; sensors keep their
            // icons.
            for (const auto& entry : modules_) {
                if (!entry->isSensor)
                    changeModuleIcon(unitDigit(entry->Sid), allOn ? IconOn : IconOff,
                                     allOn ? IconOn : IconOff);
            }
        } else {
            const bool bright = group->code == FunctionBright;
            // Dim and Bright act on the appliance last switched by RF, as the frame does not say
            // which one is meant.
            index = changeBright(unitDigit(lastRfUnit_), bright ? RfBrightStep : -RfBrightStep);
        }
    } else {
        if (within(RfRepeatWindow) && lastRfUnit_ == command.unit && lastRfHouse_ == house)
            return;
        lastRfTick_ = now;
        rfAccepted_ = true;
        unitShown = command.unit;
        word = QString::fromLatin1(x10Function(command.off ? FunctionOff : FunctionOn)->name);
        const QString digit = unitDigit(command.unit);
        const std::int16_t sensorIcon = command.off ? IconOn : IconTriggered;
        const std::int16_t applianceIcon = command.off ? IconOff : IconOn;
        index = house == SensorHouseCode ? changeSensorHouseIcon(digit, sensorIcon, applianceIcon)
                                         : changeModuleIcon(digit, sensorIcon, applianceIcon);
        if (ModemCls* entry = index >= 0 ? entryAt(index) : nullptr) {
            if (!entry->isSensor) {
                // These serve both the repeat test and later Dim and Bright frames, so a sensor
                // must not set them.
                lastRfUnit_ = command.unit;
                lastRfHouse_ = house;
            } else if (!command.off) {
                alertCamera(entry->Aux1, entry->Vfile);
            }
        }
    }
    host_.WriteLog(index < 0 ? QStringLiteral("Warning:Signal from Unlist Module ") +
                                   command.houseLetter + QString::number(unitShown)
                             : signalLine(word, index));
}

void X10Protocol::SendX10Command(const QString& letter, std::int16_t house, std::int16_t function,
                                 std::int16_t header, std::int16_t unit) {
    // During another exchange the answers could not be told apart, so the command is dropped, not
    // queued.
    if (!port_.isOpen() || rxState_ != RxIdle)
        return;
    const QString digit = unitDigit(unit);
    const QString named = letter + QString::number(unit);
    std::int16_t index = -1;
    QString text;
    if (const X10FunctionInfo* info = x10Function(function); info && info->unlistedText) {
        const std::int16_t icon = info->marksOn ? IconOn : IconOff;
        // The icon shows the new state at once, before the interface has confirmed anything.
        index = changeModuleIcon(digit, icon, icon);
        const ModemCls* entry = entryAt(index);
        const QString unlisted = QString::fromLatin1(info->unlistedText);
        text = entry && entry->lvobj ? QString::fromLatin1(info->sendText) + entry->lvobj->text()
               : unlisted.isEmpty()  ? QString()
                                     : unlisted + named;
    } else {
        // No entry is looked up: the first entry carries the send.
        index = modules_.empty() ? -1 : 0;
        text = info ? QString::fromLatin1(info->sendText) : QString();
    }
    if (ModemCls* entry = entryAt(index)) {
        // The state, sendIndex_ and the entry's codes have to be in place before StartX10Send,
        // because the answer goes to the entry at sendIndex_.
        changeStatus(RxAwaitChecksum);
        sendIndex_ = index;
        entry->FunctionCode = function;
        entry->HeaderCode = header;
        try {
            entry->StartX10Send(house);
        } catch (const std::exception&) {
            lostPort();
            return;
        }
        // The line waits here until endSend knows whether the send was confirmed.
        sendText_ = text;
        waitForAnswer();
        return;
    }
    // With no entry to carry the command nothing goes to the port, and this line is all that
    // remains of it.
    if (!text.isEmpty())
        host_.WriteLog(text);
}

// Each answer starts the wait for the next afresh.
void X10Protocol::waitForAnswer() {
    // Switching the timer off first makes it count the full wait again.
    answerGuard_->setEnabled(false);
    answerGuard_->setEnabled(true);
}

void X10Protocol::endSend(bool confirmed) {
    answerGuard_->setEnabled(false);
    // The text is taken out before it is logged, so that no later end of a send writes it again.
    const QString text = std::exchange(sendText_, QString());
    if (!text.isEmpty())
        host_.WriteLog(confirmed ? text : QStringLiteral("X10 interface did not confirm: ") + text);
}

// The interface never answered: the send is given up, and a turn-all-on goes on.
void X10Protocol::answerMissing() {
    answerGuard_->setEnabled(false);
    // Only these two states await an answer; in the others there is no send to give up.
    if (rxState_ != RxAwaitChecksum && rxState_ != RxAwaitReady)
        return;
    if (ModemCls* entry = entryAt(sendIndex_))
        entry->giveUp();
    // The machine has to be idle before NextSensor runs, or the send of the next step would be
    // refused.
    changeStatus(RxIdle);
    const QString text = std::exchange(sendText_, QString());
    host_.WriteLog(QStringLiteral("No answer from the X10 interface") +
                   (text.isEmpty() ? QString() : QStringLiteral(": ") + text));
    if (AllOnIndex >= 0)
        host_.NextSensor();
}

void X10Protocol::RemoteX10command(const QString& HouseCode, std::int16_t unitcode,
                                   std::int16_t xOnoff) {
    if (GetCode(houseNumberOf(HouseCode)) != AppHouseCode)
        return;
    if (!wireless) {
        // A remote command ends a running turn-all-on: at -1 the coming answer no longer calls for
        // the next step.
        AllOnIndex = -1;
        SendX10Command(HouseCode, AppHouseCode, xOnoff, ModemCls::HeaderFunction, unitcode);
        return;
    }
    // Where the houses differ, only an appliance answers to the appliance house.
    const QString digit = unitDigit(unitcode);
    const std::int16_t index = SensorHouseCode == AppHouseCode
                                   ? changeIcon(digit, IconOn, IconOn)
                                   : changeModuleIcon(digit, IconOn, IconOn);
    // The entry itself does the RF send, so an unlisted unit sends nothing. No answer is awaited,
    // and rxState_ is left as it is.
    if (ModemCls* entry = entryAt(index))
        entry->SendCM17A(appHouseNumber_, xOnoff, 1, false);
}

} // namespace homeautomation
