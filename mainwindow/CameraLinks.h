#pragma once

#include "engine/CaptureLinks.h"
#include "engine/WorkerLinks.h"
#include "engine/cCheck.h"

#include <memory>

namespace mainwindow {

class CameraFormLink;

// One camera's worker together with the views it and the capture graph have of the camera's
// settings form and week schedule.
class CameraLinks : private engine::CameraSettingsLink,
                    private engine::ScheduleRowLink,
                    private engine::StatusLineLink,
                    public engine::CaptureCameraLink {
public:
    CameraLinks(std::unique_ptr<engine::cCheck> worker, CameraFormLink& form);
    ~CameraLinks() override;

    engine::cCheck& worker() { return *worker_; }
    const engine::cCheck& worker() const { return *worker_; }
    // lcSchedule := the week schedule row.
    void useScheduleRow(int row);

    // engine::CaptureCameraLink
    void setStillGrabber(std::shared_ptr<platform::capture::StillGrabber> grabber) override;
    bool resize() override;
    void setEnable(bool enabled) override;
    std::int16_t Nextcobj() const override;
    void setNextcobj(std::int16_t camera) override;
    std::int32_t getSizeX() const override;

private:
    const engine::AlarmSettings& alarmSettings() const override;
    void setProgressBar1(int value) override;
    engine::StatusLineLink& barLabel() override { return *this; }
    void showStatus(const QString& text) override;
    bool isActiveSlot(int slot) const override;

    std::unique_ptr<engine::cCheck> worker_;
    CameraFormLink& form_;
    int scheduleRow_ = -1;
};

} // namespace mainwindow
