/*
 * Stands in for the form, main window, phone, X10, viewers, schedule and sound that a camera
 * worker talks to, and builds frames for it. Calls whose order matters append a line to a journal
 * that the fakes hold by reference; icons, progress values and status texts are kept in public
 * fields instead. Tests set further fields beforehand to choose answers, failures or a busy state.
 * The journal must be created before the fakes that use it and outlive them.
 */
#pragma once

#include "common/RuntimeError.h"
#include "engine/WorkerLinks.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/capture/StillGrabber.h"

#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// Recording fakes of what the camera worker reaches outside itself. They share one journal so a
// test can read the order in which the worker used them.
namespace workerfakes {

using Journal = QStringList;

// The error the fakes throw when a test asks a call to fail, of the same type as the worker's own
// runtime errors.
inline common::RuntimeError failure() {
    return common::RuntimeError(common::ErrInvalidCall, QStringLiteral("Invalid procedure call"));
}

class RecordingStatus : public engine::StatusLineLink {
public:
    void showStatus(const QString& text) override { shown.append(text); }
    QStringList shown;
};

class FakeSettingsForm : public engine::CameraSettingsLink {
public:
    // A delay and a re-alarm time of "0" let tests see alarms without waiting; a test that needs a
    // pause sets its own text before the step concerned.
    FakeSettingsForm() {
        settings.alarmDelaySeconds = "0";
        settings.pagerPauseSeconds = "3";
        settings.reAlarmSeconds = "0";
        settings.pagerCode = "555";
        settings.alarmSoundFile = "alarm.wav";
        settings.voiceMessage = "Motion detected";
        settings.recordImageOn = true;
    }
    // Returns the live settings, so a change made by a test is seen the next time the worker asks.
    const engine::AlarmSettings& alarmSettings() const override { return settings; }
    void setProgressBar1(int value) override { progress.push_back(value); }
    engine::StatusLineLink& barLabel() override { return status; }

    engine::AlarmSettings settings;
    std::vector<int> progress;
    RecordingStatus status;
};

class FakeMainWindow : public engine::MainWindowLink {
public:
    explicit FakeMainWindow(Journal& journal) : journal_(journal) {}
    void setAlertIcon(int camera, const QString& icon) override { alertIcon[camera] = icon; }
    void setRecordIcon(int camera, const QString& icon) override { recordIcon[camera] = icon; }
    QString voiceRepeatText() const override { return text1; }
    void PendrixAlert() override {
        // The entry is written before the failure, so the journal also shows attempts that threw.
        journal_.append("PendrixAlert");
        if (failAlert)
            throw failure();
    }

    // Holds the last icon per camera. Reading a camera that was never set through [] inserts an
    // empty string.
    std::map<int, QString> alertIcon;
    std::map<int, QString> recordIcon;
    QString text1 = "2";
    bool failAlert = false;

private:
    Journal& journal_;
};

class FakeX10 : public engine::X10Link {
public:
    explicit FakeX10(Journal& journal) : journal_(journal) {}
    bool isBusy() const override { return busy; }
    void TurnAllOn() override {
        journal_.append("TurnAllOn");
        // Runs in the middle of the call, after the entry and before a possible failure, so a test
        // can act on the worker while it is still inside TurnAllOn.
        if (duringTurnAllOn)
            duringTurnAllOn();
        if (fail)
            throw failure();
    }

    bool busy = false;
    bool fail = false;
    std::function<void()> duringTurnAllOn;

private:
    Journal& journal_;
};

class FakeCallController : public engine::CallControllerLink {
public:
    explicit FakeCallController(Journal& journal) : journal_(journal) {}
    void setRepeatVoiceTime(std::int16_t times) override {
        journal_.append(QString("RepeatVoiceTime=%1").arg(times));
    }
    std::int32_t Callstatus() const override { return callstatus; }
    // `fail` wins over `accept`: a failing call throws after its entry is written, while accept =
    // false returns normally with a refusal.
    bool Make_callnow(bool voiceMessage) override {
        journal_.append(QString("Make_callnow(%1)").arg(voiceMessage ? "voice" : "pager"));
        if (fail)
            throw failure();
        return accept;
    }
    void setPauseTime(std::int16_t seconds) override {
        journal_.append(QString("PauseTime=%1").arg(seconds));
    }
    void setPagerCode(const QString& code) override { journal_.append("PagerCode=" + code); }
    void setVoiceMessage(const QString& text) override { journal_.append("VoiceMessage=" + text); }

    std::int32_t callstatus = CallIdle;
    bool accept = true;
    bool fail = false;

private:
    Journal& journal_;
};

class FakeViewer : public engine::RemoteViewerLink {
public:
    FakeViewer(Journal& journal, QString name) : journal_(journal), name_(std::move(name)) {}
    // The viewer's name leads the entry, so the journal shows which viewer was reached and in what
    // order.
    void AlertRemote(std::int16_t camera) override {
        journal_.append(QString("%1.AlertRemote(%2)").arg(name_).arg(camera));
        if (fail)
            throw failure();
    }
    bool fail = false;

private:
    Journal& journal_;
    QString name_;
};

class FakeViewerList : public engine::RemoteViewersLink {
public:
    // The pointers are borrowed from `viewers` and hold only until an element is removed. The list
    // is built anew on each call, so viewers added later are included.
    std::vector<engine::RemoteViewerLink*> remoteViewers() const override {
        std::vector<engine::RemoteViewerLink*> all;
        for (const auto& viewer : viewers)
            all.push_back(viewer.get());
        return all;
    }
    std::vector<std::unique_ptr<FakeViewer>> viewers;
};

// A schedule row whose slots are all active or all inactive.
class FakeSchedule : public engine::ScheduleRowLink {
public:
    bool isActiveSlot(int slot) const override {
        // `asked` is mutable because the query is const; it records the slot numbers in the order
        // in which they were asked for.
        asked.push_back(slot);
        return active;
    }
    bool active = true;
    mutable std::vector<int> asked;
};

class JournalSound : public platform::audio::SoundPlayer {
public:
    explicit JournalSound(Journal& journal) : journal_(journal) {}
    void play(const QString& path) override { journal_.append("play " + path); }

private:
    Journal& journal_;
};

// A 24-bit bottom-up frame built pixel by pixel, addressed in bitmap rows (row 0 lowest).
class FrameBuilder {
public:
    // The members are initialised in the order of their declaration, and pixels_ needs stride_ for
    // its size, so stride_ must stay declared before it.
    FrameBuilder(int width, int height, std::uint8_t grey = 0)
        : width_(width), height_(height),
          stride_(platform::capture::GrabbedFrame::strideFor(width)),
          pixels_(stride_ * height, '\0') {
        fill(grey, grey, grey);
    }
    FrameBuilder& fill(std::uint8_t b, std::uint8_t g, std::uint8_t r) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                set(x, y, b, g, r);
        return *this;
    }
    FrameBuilder& set(int x, int y, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
        // Rows are stride_ bytes apart, which may be more than 3 * width. There is no range check:
        // x and y must lie inside the picture. Point (8, 2) starts at 2 * stride_ + 24, with blue
        // first.
        char* p = pixels_.data() + y * stride_ + 3 * x;
        p[0] = static_cast<char>(b);
        p[1] = static_cast<char>(g);
        p[2] = static_cast<char>(r);
        return *this;
    }
    FrameBuilder& grey(int x, int y, std::uint8_t value) { return set(x, y, value, value, value); }
    std::shared_ptr<platform::capture::GrabbedFrame> frame() const {
        // Each call makes a separate frame from the current pixels, and the builder can be changed
        // and used again afterwards.
        return std::make_shared<platform::capture::GrabbedFrame>(width_, height_, pixels_, stride_);
    }

private:
    int width_;
    int height_;
    int stride_;
    QByteArray pixels_;
};

} // namespace workerfakes
