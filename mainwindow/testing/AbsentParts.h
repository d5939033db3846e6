#pragma once

#include "common/ErrorNumbers.h"
#include "common/RuntimeError.h"
#include "mainwindow/MainWindowLinks.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// Stand-ins for the X10 window and the call controller, for tests and benchmarks that run the
// main window without them.
namespace mainwindow {

// An X10 window that is not there: it switches nothing and keeps only its camera choices.
class AbsentX10Window : public X10WindowLink {
public:
    void setHost(engine::X10MainWindowLink*) override {}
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
    void renameCameraChoice(int index, const QString& name) override {
        if (index >= 0 && index < cameras_.size())
            cameras_[index] = name;
    }
    int cameraChoiceCount() const override { return static_cast<int>(cameras_.size()); }
    void selectCameraChoice(int) override {}

private:
    QStringList cameras_;
};

// A call controller without a voice modem: it places no call.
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
    void setCallstatus(std::int32_t) override {}
    void SpeechNow(std::int16_t, const QString&) override {}
    // No voice-modem control is there to open.
    QString InitModem(std::int32_t, bool) override {
        throw common::RuntimeError(common::ErrInvalidCall, QStringLiteral("No voice modem"));
    }
    void ShowModemDialog(std::int32_t) override {}
    void UnloadAllObject() override {}
};

} // namespace mainwindow
