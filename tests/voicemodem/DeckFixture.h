/*
 * Runs a LineDeck against a simulated telephony provider and turns what comes back into texts that
 * a test can compare. A test adds modems with addVoiceModem, gets the deck from deck(), makes the
 * simulator or the deck do something, and calls settle() so that queued work becomes events.
 * Events end up in RecordingEvents and message boxes in RecordingDialogs. The simulator is shared
 * between tests, so DeckTest resets it before and after each one.
 */
#pragma once

// A LineDeck over the sim provider with fake time, recording dialogs and recorded events.

#include "platform/runtime/testing/FakeRuntime.h"
#include "platform/telephony/SimProvider.h"
#include "voicemodem/LineDeck.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace voicemodem::test {

class RecordingDialogs : public LineDeckDialogs {
public:
    void messageBox(const QString& title, const QString& text) override {
        boxes.emplace_back(title, text);
    }
    void showAbout(const AboutText& about) override { abouts.push_back(about); }

    std::vector<std::pair<QString, QString>> boxes;
    std::vector<AboutText> abouts;
};

// Each event as one text, e.g. "Error(4,Failed to Close Modem)".
class RecordingEvents : public LineDeckEvents {
public:
    void HookSwich(bool onHook) override { add("HookSwich", {onHook ? "True" : "False"}); }
    void Disconnected() override { add("Disconnected", {}); }
    void Connected(std::int32_t play, std::int32_t record) override {
        add("Connected", {QString::number(play), QString::number(record)});
    }
    void DigitReceived(const QString& digit) override { add("DigitReceived", {digit}); }
    void CallerID(const QString& number, const QString& name, std::int32_t flags) override {
        add("CallerID", {number, name, QString::number(flags)});
    }
    void IncomingCall(std::int32_t ring) override { add("IncomingCall", {QString::number(ring)}); }
    void Error(std::int32_t number, const QString& text) override {
        add("Error", {QString::number(number), text});
    }

    // Empties the log while returning it, so the next check sees just the events raised since this
    // call.
    QStringList take() { return std::exchange(log, {}); }
    QStringList errors() const {
        QStringList found;
        for (const QString& entry : log)
            if (entry.startsWith(QLatin1String("Error(")))
                found << entry;
        return found;
    }

    QStringList log;
    // Runs after each event is logged, as a host handler would.
    std::function<void(const QString&)> onEvent;

private:
    void add(const char* name, const QStringList& args) {
        const QString entry = QString::fromLatin1(name) + QLatin1Char('(') +
                              args.join(QLatin1Char(',')) + QLatin1Char(')');
        log << entry;
        // The entry is logged before the handler runs, so it is kept even when the handler
        // releases the deck.
        if (onEvent)
            onEvent(entry);
    }
};

inline platform::telephony::SimProvider& sim() {
    return platform::telephony::simProvider();
}

// Wave devices of modem n: play 100 + n, record 200 + n.
inline std::uint32_t addVoiceModem(platform::telephony::SimLineConfig line = {},
                                   std::optional<platform::telephony::SimPhoneConfig> phone =
                                       platform::telephony::SimPhoneConfig{}) {
    // Read before addLine, so it is the index of the new line: the first modem gets 100 and 200,
    // the second 101 and 201.
    const std::uint32_t n = sim().lineCount();
    // With std::nullopt no phone is added and line.phoneID stays as the caller set it.
    if (phone)
        line.phoneID = sim().addPhone(*phone);
    if (!line.waveOutID)
        line.waveOutID = 100 + n;
    if (!line.waveInID)
        line.waveInID = 200 + n;
    return sim().addLine(line);
}

class DeckTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim().reset();
        sim().recordRequests();
    }
    void TearDown() override {
        // The deck goes first because its destructor still closes devices and shuts down through
        // the simulator.
        deck_.reset();
        sim().reset();
    }

    LineDeck& deck() {
        // Built on first use, so a test can add modems and preset state beforehand. After
        // release() the next call builds a new deck.
        if (!deck_)
            deck_ = std::make_unique<LineDeck>(state, runtime, dialogs, events);
        return *deck_;
    }
    void release() { deck_.reset(); }
    // Lets every queued message and pending event through.
    void settle() { runtime.advance(20); }

    platform::runtime::FakeRuntime runtime;
    TelephonyState state;
    RecordingDialogs dialogs;
    RecordingEvents events;
    std::unique_ptr<LineDeck> deck_;
};

} // namespace voicemodem::test
