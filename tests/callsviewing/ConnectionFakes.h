#pragma once

#include "callsviewing/LinkPacket.h"
#include "callsviewing/RemoteViewerLinks.h"

#include <QStringList>
#include <vector>

// Recording stand-ins for the windows and workers a viewer connection talks to.
struct FakeHost : callsviewing::ViewerMainWindowLink {
    QString key = QStringLiteral("K3y9");
    std::int16_t count = 0;
    QStringList status;
    QString RemoteKey() const override { return key; }
    std::int16_t NumOfRemoteConnect() const override { return count; }
    void setNumOfRemoteConnect(std::int16_t value) override { count = value; }
    void ShowMess(const QString& text) override { status.append(text); }
};

// The main window's listening settings: the port's text, Enable Audio, the key and whether sound
// input is open.
struct FakePanel : callsviewing::ListenerPanelLink {
    QString port;
    bool audio = false;
    bool soundOpen = false;
    QString password;
    QString VoipPortText() const override { return port; }
    bool AudioEnable() const override { return audio; }
    QString PasswordText() const override { return password; }
    bool SoundInputOpen() const override { return soundOpen; }
};

struct FakeCameras : callsviewing::ViewerCamerasLink {
    QByteArray frame;
    // The same code is returned for whichever camera is asked about.
    int sizeCode = 4;
    std::int16_t count = 1;
    std::vector<int> qualities;
    std::vector<int> capturedCameras;
    std::int16_t cameraCount() const override { return count; }
    // Both vectors grow together, so entries at the same index belong to one capture. The frame is
    // empty unless the test has set one.
    QByteArray capture_and_send(int camIndex, std::int16_t quality) override {
        capturedCameras.push_back(camIndex);
        qualities.push_back(quality);
        return frame;
    }
    int VideoSizeN(int) const override { return sizeCode; }
};

struct FakeAppliances : callsviewing::ViewerAppliancesLink {
    struct Command {
        QString house;
        int unit;
        int command;
        // Allows a test to compare the whole list of commands at once.
        bool operator==(const Command&) const = default;
    };
    QList<Appliance> items;
    std::vector<Command> commands;
    QList<Appliance> appliances() const override { return items; }
    void RemoteX10command(const QString& house, std::int16_t unit, std::int16_t command) override {
        commands.push_back({house, unit, command});
    }
};

struct FakeLog : callsviewing::ViewerLogLink {
    QStringList lines; // "category|message|log"
    QStringList traces;
    void WriteActivityLog(const QString& category, const QString& message,
                          const QString& logName) override {
        lines.append(category + QLatin1Char('|') + message + QLatin1Char('|') + logName);
    }
    void TraceLine(const QString& text) override { traces.append(text); }
};

struct FakeWaveIn : callsviewing::WaveInLink {
    int starts = 0;
    int stops = 0;
    void StartWaveIn() override { ++starts; }
    void StopWaveIn() override { ++stops; }
};

struct WrittenPacket {
    int command;
    QByteArray payload;
};

// Splits what a link wrote into its packets.
inline std::vector<WrittenPacket> packetsIn(const QByteArray& written) {
    std::vector<WrittenPacket> packets;
    qsizetype at = 0;
    // A tail shorter than a header ends the loop and is left out.
    while (written.size() - at >= callsviewing::LinkHeaderSize) {
        const auto header = callsviewing::decodeLinkHeader(written.mid(at, 6));
        // If the payload is cut short, mid() returns what there is, and the step then passes the
        // end, which stops the loop. A whole packet with a payload of 4 moves on by 10 bytes.
        packets.push_back({header.command, written.mid(at + 6, header.length)});
        at += 6 + header.length;
    }
    return packets;
}
