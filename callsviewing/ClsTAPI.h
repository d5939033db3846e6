#pragma once

#include "platform/telephony/Telephony.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <vector>

namespace platform::runtime {
class Runtime;
}

namespace callsviewing {

// ClsTAPI: the program's own short look at the telephony service's line devices, made to list
// the modems and let go again.
class ClsTAPI {
public:
    static constexpr std::uint32_t LowestAPI = 0x10002;
    static constexpr std::uint32_t FirstHiAPI = 0x20000;
    static constexpr std::uint32_t RetryHiAPI = 0x10004;

    // Initialises a line application, asking for version 2.0 first and 1.4 when that fails or
    // finds no line, and negotiates a version with every line.
    ClsTAPI(platform::runtime::Runtime& runtime, const QString& appName);
    ~ClsTAPI();
    ClsTAPI(const ClsTAPI&) = delete;
    ClsTAPI& operator=(const ClsTAPI&) = delete;

    std::int32_t ModemCount() const { return static_cast<std::int32_t>(modemCount_); }
    // Selects a line and reads its capabilities; raises error 380 out of range.
    void setCurrentLineID(std::int32_t line);
    // 0 when the line did not agree on a version.
    std::uint32_t NegotiatedAPIVersion() const;
    QString ModemName() const { return modemName_; }
    // Whether the current line's capabilities could be read.
    bool capsRead() const { return capsRead_; }

private:
    bool initialise(platform::runtime::Runtime& runtime, const QString& appName);
    void readCaps();
    void shutdown();

    platform::telephony::HLineApp lineApp_ = 0;
    std::uint32_t hiAPI_ = FirstHiAPI;
    std::uint32_t modemCount_ = 0;
    std::vector<std::uint32_t> versions_;
    std::int32_t currentLine_ = 0;
    QString modemName_;
    bool capsRead_ = false;
};

// One entry of the voice-modem lists: the line's name and the line device it names.
struct ModemEntry {
    QString name;
    std::int32_t lineDevice = -1;
    bool operator==(const ModemEntry&) const = default;
};

// The line devices that agreed on a version and whose names could be read, in device order.
// ModemCount 0 (or no service) gives an empty list and lineCount 0.
QList<ModemEntry> listModems(platform::runtime::Runtime& runtime, const QString& appName,
                             std::int32_t* lineCount = nullptr);

} // namespace callsviewing
