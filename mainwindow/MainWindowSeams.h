#pragma once

#include "callsviewing/CallEvents.h"
#include "callsviewing/RemoteViewerSeams.h"
#include "common/RuntimeError.h"
#include "engine/WorkerLinks.h"
#include "engine/X10WindowHost.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// What the main window reaches of the windows that are built elsewhere: the X10 window, the call
// controller, the voice-modem list and the web-service alert, and what reaches back from them.
// Until those land, the main window runs with the absent forms below, which do nothing and place
// no call.
namespace mainwindow {

// The X10 window frmIO as the main window drives it.
class X10Window : public engine::X10Link, public callsviewing::ViewerAppliances {
public:
    // What the window reaches above itself while the running system lives; nullptr after.
    virtual void setHost(engine::X10WindowHost* host) = 0;
    // Reads its settings and opens its serial port.
    virtual void Form_Load() = 0;
    // Saves its device list and settings.
    virtual void Form_Unload() = 0;
    // Closes its serial port without saving anything (the program ends unstarted).
    virtual void Release() = 0;
    virtual void StartSensor() = 0;
    virtual void EnableSensor() = 0;
    // Shows the window without waiting for it ("Sensor Setting").
    virtual void showWindow() = 0;
    // CamCombo(0): the camera chooser of the sensor page.
    virtual void addCameraChoice(const QString& name) = 0;
    virtual int cameraChoiceCount() const = 0;
    virtual void selectCameraChoice(int index) = 0;
};

// The call controller ObjVoice as the main window drives it.
class CallController : public engine::CallControllerLink {
public:
    // Where the controller reports a call's progress and digits; nullptr for nowhere.
    virtual void setEvents(callsviewing::CallEvents* events) = 0;
    virtual void setPhoneNum(const QString& number) = 0;
    virtual void setPPassword(const QString& password) = 0;
    // Opens the voice modem on a telephony line device: "Voice Modem", or "Modem Not Voice
    // Capable" when it opened nothing; throws common::RuntimeError on failure.
    virtual QString InitModem(std::int32_t lineDevice, bool answer) = 0;
    virtual void UnloadAllObject() = 0;
};

// The voice-modem list of the main window and the wizard.
class ModemList {
public:
    virtual ~ModemList() = default;
    struct Modem {
        QString name;
        std::int32_t lineDevice = -1;
    };
    virtual QList<Modem> modems() = 0;
};

// What one web-service alert request is made of: the run key, the user's login and the
// installation's encoded base address and codec key pairs.
struct WebAlertRequest {
    QString RemoteKey;
    QString login;
    QString WebServiceBase;
    std::int32_t EncodeExponent = 0;
    std::int32_t EncodeModulus = 0;
    std::int32_t DecodeExponent = 0;
    std::int32_t DecodeModulus = 0;
};

// The web-service alert request of an alarm.
class WebAlert {
public:
    virtual ~WebAlert() = default;
    virtual void PendrixAlert(const WebAlertRequest& request) = 0;
};

class AbsentX10Window : public X10Window {
public:
    void setHost(engine::X10WindowHost*) override {}
    bool isBusy() const override { return false; }
    QList<Appliance> appliances() const override { return {}; }
    void RemoteX10command(const QString&, std::int16_t, std::int16_t) override {}
    void TurnAllOn() override {}
    void Form_Load() override {}
    void Form_Unload() override {}
    void Release() override {}
    void StartSensor() override {}
    void EnableSensor() override {}
    void showWindow() override {}
    void addCameraChoice(const QString& name) override { cameras_ << name; }
    int cameraChoiceCount() const override { return static_cast<int>(cameras_.size()); }
    void selectCameraChoice(int) override {}

private:
    QStringList cameras_;
};

class AbsentCallController : public CallController {
public:
    void setRepeatVoiceTime(std::int16_t) override {}
    std::int32_t Callstatus() const override { return CallIdle; }
    bool Make_callnow(bool) override { return false; }
    void setPauseTime(std::int16_t) override {}
    void setPagerCode(const QString&) override {}
    void setVoiceMessage(const QString&) override {}
    void setEvents(callsviewing::CallEvents*) override {}
    void setPhoneNum(const QString&) override {}
    void setPPassword(const QString&) override {}
    // No voice-modem control is there to open.
    QString InitModem(std::int32_t, bool) override {
        throw common::RuntimeError(common::ErrInvalidCall, QStringLiteral("No voice modem"));
    }
    void UnloadAllObject() override {}
};

class AbsentWebAlert : public WebAlert {
public:
    void PendrixAlert(const WebAlertRequest&) override {}
};

// The main window's side of the phone (touch-tone menu, phone status and phone log) until it
// lands: the controller's reports go nowhere.
class AbsentPhoneEvents : public callsviewing::CallEvents {
public:
    void KeyPress(const QString&) override {}
    void Logging(const QString&) override {}
    void ShowMess(const QString&) override {}
    void Counter(std::int16_t, std::int16_t) override {}
};

class AbsentModemList : public ModemList {
public:
    QList<Modem> modems() override { return {}; }
};

} // namespace mainwindow
