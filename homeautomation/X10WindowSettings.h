#pragma once

#include "engine/SettingsRecord.h"

namespace homeautomation {

// The X10 window's settings record: the houses of both lists and the serial interface.
class X10WindowSettings : public engine::SettingsRecord {
public:
    X10WindowSettings(QString app, QString section);

    // "House Code" of the sensors: list position 0-15 (A-P).
    int sensorHouse() const { return number(SensorHouse); }
    void setSensorHouse(int position) { setValue(SensorHouse, QString::number(position)); }
    // The appliance modules' house code: list position 0-15.
    int applianceHouse() const { return number(ApplianceHouse); }
    void setApplianceHouse(int position) { setValue(ApplianceHouse, QString::number(position)); }
    // The serial port: list position 0-7, -1 for none.
    int comPort() const { return number(ComPort); }
    void setComPort(int position) { setValue(ComPort, QString::number(position)); }
    // "Retry" count, as typed.
    QString retryText() const { return value(Retry); }
    void setRetryText(const QString& text) { setValue(Retry, text); }
    // The wireless interface rather than the wired one.
    bool wireless() const { return checked(Wireless); }
    void setWireless(bool on) { setChecked(Wireless, on); }
    // "Alert when lost connection".
    bool lostConnectionAlert() const { return checked(LostConnectionAlert); }
    void setLostConnectionAlert(bool on) { setChecked(LostConnectionAlert, on); }

private:
    static const QString SensorHouse;
    static const QString ApplianceHouse;
    static const QString ComPort;
    static const QString Retry;
    static const QString Wireless;
    static const QString LostConnectionAlert;
    static std::vector<engine::SettingKey> keyTable();
};

} // namespace homeautomation
