#pragma once

#include "callsviewing/CallEvents.h"
#include "callsviewing/ClsTAPI.h"
#include "callsviewing/RemoteViewerLinks.h"
#include "engine/WorkerLinks.h"
#include "engine/X10WindowLinks.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// What the main window reaches of the windows that are built elsewhere: the X10 window, the call
// controller, the voice-modem list and the web-service alert, and what reaches back from them.
namespace mainwindow {

// The X10 window frmIO as the main window drives it.
class X10WindowLink : public engine::X10Link, public callsviewing::ViewerAppliancesLink {
public:
    // What the window reaches above itself while the running system lives; nullptr after.
    virtual void setHost(engine::X10MainWindowLink* host) = 0;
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
    // A camera was renamed: its choice (from 0) shows the new name at once.
    virtual void renameCameraChoice(int index, const QString& name) = 0;
    virtual int cameraChoiceCount() const = 0;
    virtual void selectCameraChoice(int index) = 0;
};

using callsviewing::CallController;

// The voice-modem list of the main window and the wizard.
class ModemList {
public:
    virtual ~ModemList() = default;
    // A line's name and the line device it names.
    using Modem = callsviewing::ModemEntry;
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

} // namespace mainwindow
