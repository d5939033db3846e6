#pragma once

// The call controller over a real voice-modem line: the registered voice-modem library in its host
// form, speech by the synthesizer, and the call's wave-out.

#include "callsviewing/ClsPhoneControl.h"
#include "callsviewing/LineWaveOut.h"
#include "callsviewing/frmVoiceModem.h"
#include "platform/audio/Speech.h"
#include "platform/runtime/Runtime.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <string>

namespace callsviewing::test {

inline PhoneControlServices lineServices(platform::runtime::Runtime& runtime,
                                         const QString& registryPath) {
    return PhoneControlServices{
        runtime,
        [&runtime, registryPath] { return std::make_unique<frmVoiceModem>(runtime, registryPath); },
        [&runtime] {
            return std::make_unique<platform::audio::PacedSpeech>(
                runtime, std::make_unique<platform::audio::EspeakSynthesizer>());
        },
        [&runtime](std::int32_t waveOutID) { return openCallWaveOut(runtime, waveOutID); },
    };
}

// What the controller tells the main window, in one log.
class CallLog : public CallEvents {
public:
    void KeyPress(const QString& digit) override {
        log << "KeyPress " + digit;
        if (onKey)
            onKey(digit);
    }
    void Logging(const QString& text) override { log << text; }
    void ShowMess(const QString& text) override { log << text; }
    void Counter(std::int16_t, std::int16_t) override {}
    std::string text() const { return log.join(QStringLiteral(" | ")).toStdString(); }
    QStringList log;
    // The main window's answer to a menu digit.
    std::function<void(const QString&)> onKey;
};

} // namespace callsviewing::test
