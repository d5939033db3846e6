#pragma once

#include "common/RuntimeError.h"
#include "platform/audio/SoundInput.h"

#include <deque>
#include <set>

// A sound-input device the test fills by hand: fill() takes the next queued buffer, writes a
// block into it and reports it as the device would.
class ScriptedSoundInput : public platform::audio::SoundInput {
public:
    bool open() override {
        if (failOpen) {
            error = QStringLiteral("No sound input device");
            return false;
        }
        opened = true;
        queue.clear();
        out.clear();
        for (int i = 0; i < platform::audio::SoundInputBuffers; ++i)
            queue.push_back(i);
        return true;
    }
    QString errorText() const override { return error; }
    bool isOpen() const override { return opened; }
    void start() override {
        running = true;
        ++starts;
    }
    void stop() override {
        running = false;
        ++stops;
    }
    void close() override {
        opened = running = false;
        queue.clear();
        out.clear();
    }
    void setFilledHandler(std::function<void(int)> handler) override {
        filled = std::move(handler);
    }
    QByteArray bufferData(int buffer) const override { return data[buffer]; }
    void handBack(int buffer) override {
        if (!opened || !out.count(buffer))
            throw common::RuntimeError(common::ErrInvalidCall, QStringLiteral("Buffer is not out"));
        out.erase(buffer);
        queue.push_back(buffer);
    }

    // Fills the next buffer with `fillByte` and reports it; false when the device holds none.
    bool fill(char fillByte) {
        if (queue.empty())
            return false;
        const int buffer = queue.front();
        queue.pop_front();
        data[buffer] = QByteArray(platform::audio::GsmBlockBytes, fillByte);
        out.insert(buffer);
        if (filled)
            filled(buffer);
        return true;
    }

    bool failOpen = false;
    bool opened = false;
    bool running = false;
    int starts = 0;
    int stops = 0;
    QString error;
    std::deque<int> queue;
    std::set<int> out;
    QByteArray data[platform::audio::SoundInputBuffers];
    std::function<void(int)> filled;
};
