#pragma once

#include "common/RuntimeError.h"
#include "engine/CaptureGraph.h"
#include "platform/capture/testing/ScriptedGrabber.h"

#include <QFile>
#include <QSize>
#include <QStringList>
#include <QWidget>
#include <map>
#include <vector>

namespace engine::capturefakes {

// A worker whose resize sizes itself to a frame of its grabber, as the camera worker does.
class FakeCamera : public CaptureCameraLink {
public:
    void setStillGrabber(std::shared_ptr<platform::capture::StillGrabber> g) override {
        grabber = std::move(g);
    }
    // Ends in three ways: an exception for a failing device or missing grabber, false when the
    // grabber has no frame yet, and true once sizedTo holds the frame's size. The count goes up
    // first, so failed tries are counted too.
    bool resize() override {
        ++resizes;
        if (resizeFails)
            throw common::RuntimeError(common::ErrInvalidCall, QStringLiteral("resize failed"));
        if (!grabber)
            throw common::RuntimeError(common::ErrObjectNotSet, QStringLiteral("no grabber"));
        auto frame = grabber->take();
        if (!frame)
            return false;
        sizedTo = QSize(frame->width(), frame->height());
        return true;
    }
    void setEnable(bool enabled) override { isEnable = enabled; }
    std::int16_t Nextcobj() const override { return next; }
    void setNextcobj(std::int16_t camera) override { next = camera; }
    std::int32_t getSizeX() const override { return sizedTo.width(); }

    std::shared_ptr<platform::capture::StillGrabber> grabber;
    bool isEnable = false;
    bool resizeFails = false;
    int resizes = 0;
    // An empty QSize is -1 by -1, so getSizeX gives -1 before the first frame.
    QSize sizedTo;
    std::int16_t next = 0;
};

class FakeHost : public CaptureMainWindowLink {
public:
    // The inner name is the parameter, so this builds that many default workers.
    explicit FakeHost(int cameras = 1) : cameras(std::size_t(cameras)) {}

    bool isLoaded() const override { return true; }
    void setVideoTimerEnabled(bool enabled) override {
        events << (enabled ? QStringLiteral("timer on") : QStringLiteral("timer off"));
        videoTimer = enabled;
    }
    void SaveMainSettings() override {}
    void ShowMess(const QString& message) override { messages << message; }
    QWidget* ownerWindow() override { return &owner; }
    void setBusyPointer(bool busy) override { busyHistory.push_back(busy); }
    void setPowerIcon(std::int16_t camera, const QString& icon) override { icons[camera] = icon; }
    void hideControlTab() override { controlTabHidden = true; }
    void Myresize() override { ++myresizes; }
    void SetCamButtonsEnabled(std::int16_t camera, bool enabled) override {
        buttons[camera] = enabled;
    }
    std::int16_t cameraCount() const override { return std::int16_t(cameras.size()); }
    CaptureCameraLink* cameraWorker(std::int16_t camera) override {
        return camera >= 0 && std::size_t(camera) < cameras.size() ? &cameras[std::size_t(camera)]
                                                                   : nullptr;
    }
    void addCameraDeviceChoice(std::int16_t camera, const QString& device) override {
        cameraChoices[camera] << device;
    }
    void addWizardDeviceChoice(const QString& device) override { wizardChoices << device; }

    // A real widget, so a QApplication must exist before a FakeHost is made.
    QWidget owner;
    std::vector<FakeCamera> cameras;
    std::vector<bool> busyHistory;
    std::map<int, QString> icons;
    // Reading a camera that was never set adds an entry of false, so an untouched button looks
    // disabled.
    std::map<int, bool> buttons;
    std::map<int, QStringList> cameraChoices;
    QStringList wizardChoices;
    QStringList messages;
    QStringList events;
    bool controlTabHidden = false;
    bool videoTimer = false;
    int myresizes = 0;
};

} // namespace engine::capturefakes
