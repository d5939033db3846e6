#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

// What a remote-viewer connection and the listener need from the windows and workers above.
namespace callsviewing {

// The main window.
class ViewerMainWindowLink {
public:
    virtual ~ViewerMainWindowLink() = default;
    virtual QString RemoteKey() const = 0;
    virtual std::int16_t NumOfRemoteConnect() const = 0;
    virtual void setNumOfRemoteConnect(std::int16_t count) = 0;
    // The status line.
    virtual void ShowMess(const QString& text) = 0;
};

// The camera workers.
class ViewerCamerasLink {
public:
    virtual ~ViewerCamerasLink() = default;
    virtual std::int16_t cameraCount() const = 0;
    // The JPEG frame followed by four zero bytes, one zero byte when encoding failed, or nothing
    // while detection is stopped.
    virtual QByteArray capture_and_send(int camIndex, std::int16_t quality) = 0;
    // The size code 0-7 of the camera's frame.
    virtual int VideoSizeN(int camIndex) const = 0;
};

// The X10 window: its appliance list and its remote switching command.
class ViewerAppliancesLink {
public:
    struct Appliance {
        QString text;
        QString unit; // the "Unit" column
    };
    virtual ~ViewerAppliancesLink() = default;
    virtual QList<Appliance> appliances() const = 0;
    virtual void RemoteX10command(const QString& house, std::int16_t unit,
                                  std::int16_t command) = 0;
};

// The activity log and the trace window.
class ViewerLogLink {
public:
    virtual ~ViewerLogLink() = default;
    virtual void WriteActivityLog(const QString& category, const QString& message,
                                  const QString& logName) = 0;
    virtual void TraceLine(const QString& text) = 0;
};

// Starting and stopping the sound capture for the connection that asked for it.
class WaveInLink {
public:
    virtual ~WaveInLink() = default;
    virtual void StartWaveIn() = 0;
    virtual void StopWaveIn() = 0;
};

// The main window's viewer settings page and start-up state, as the listener reads them.
class ListenerPanelLink {
public:
    virtual ~ListenerPanelLink() = default;
    // VoipPort(0), the "Video Channel" box.
    virtual QString VoipPortText() const = 0;
    // Check3, "Audio Enable".
    virtual bool AudioEnable() const = 0;
    // The "Password" box.
    virtual QString PasswordText() const = 0;
    virtual bool SoundInputOpen() const = 0;
};

} // namespace callsviewing
