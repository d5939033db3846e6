#pragma once

#include "callsviewing/ClsPhoneControl.h"
#include "callsviewing/VoiceModemHost.h"
#include "platform/audio/Speech.h"
#include "platform/runtime/Runtime.h"

#include <QStringList>
#include <deque>
#include <vector>

namespace callsviewing::test {

// A voice-modem form whose control the test plays: it records what the controller asks and lets
// the test raise the control's events.
struct ModemFormRecord {
    QStringList calls; // "InitModem 2 1", "MakeCall 555", "Hangup", "Answer", "KillMySelf"
    // Null makes MakeCall answer with the number it was given; an empty but non-null string is
    // returned as it is.
    QString makeCallResult;
    bool raiseErrorOnMakeCall = false;
    VoiceModemEvents* events = nullptr;
    int formsCreated = 0;
};

class FakeModemForm : public VoiceModemHost {
public:
    explicit FakeModemForm(ModemFormRecord& record) : record_(record) { ++record_.formsCreated; }
    void setEvents(VoiceModemEvents* events) override { record_.events = events; }
    void ShowModemDialog(std::int32_t) override { record_.calls << "ShowModemDialog"; }
    std::int16_t GetNumberOfModems() override { return 1; }
    QString GetModemName(std::int32_t) override { return QStringLiteral("Sim Modem"); }
    void KillMySelf() override { record_.calls << "KillMySelf"; }
    void Hangup() override { record_.calls << "Hangup"; }
    QString InitModem(std::int32_t id, bool answer) override {
        record_.calls << QStringLiteral("InitModem %1 %2").arg(id).arg(answer ? 1 : 0);
        return VoiceModemText;
    }
    QString MakeCall(const QString& number, bool) override {
        record_.calls << QStringLiteral("MakeCall ") + number;
        // The error is raised inside the call, so the controller's handler runs before MakeCall
        // has returned its result.
        if (record_.raiseErrorOnMakeCall && record_.events)
            record_.events->Error(13, QStringLiteral("Modem In Use"));
        return record_.makeCallResult.isNull() ? number : record_.makeCallResult;
    }
    void Answer() override { record_.calls << "Answer"; }

private:
    ModemFormRecord& record_;
};

// Speech whose streams end when the test says; as the real voice does, a purged stream and an
// empty text end on a later turn of their own.
struct SpeechRecord {
    struct Spoken {
        QString text;
        bool purge;
    };
    std::vector<Spoken> spoken;
    std::deque<int> playing;
    platform::audio::PcmSink* output = nullptr;
    int volume = 0;
    int rate = 0;
};

class FakeSpeech : public platform::audio::Speech {
public:
    FakeSpeech(SpeechRecord& record, platform::runtime::Runtime& runtime)
        : record_(record), runtime_(runtime) {
        current = this;
    }
    ~FakeSpeech() override {
        if (current == this)
            current = nullptr;
    }
    void setOutput(platform::audio::PcmSink* sink) override { record_.output = sink; }
    void setVolume(int volume) override { record_.volume = volume; }
    void setRate(int rate) override { record_.rate = rate; }
    int speak(const QString& text, bool purgeFirst) override {
        record_.spoken.push_back({text, purgeFirst});
        if (purgeFirst) {
            // Purged streams end on a later turn, in order.
            auto purged = std::move(record_.playing);
            record_.playing.clear();
            for (int stream : purged)
                runtime_.post([this, stream] { endStream(stream); });
        }
        const int stream = ++last_;
        if (text.isEmpty())
            runtime_.post([this, stream] { endStream(stream); });
        else
            record_.playing.push_back(stream);
        return stream;
    }
    // The oldest stream has played to its end.
    void finish() {
        if (record_.playing.empty())
            return;
        const int stream = record_.playing.front();
        record_.playing.pop_front();
        endStream(stream);
    }
    static inline FakeSpeech* current = nullptr;

private:
    SpeechRecord& record_;
    platform::runtime::Runtime& runtime_;
    int last_ = 0;
};

} // namespace callsviewing::test
