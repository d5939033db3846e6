#include "mainwindow/CameraLinks.h"

#include "mainwindow/SystemLinks.h"

namespace mainwindow {

CameraLinks::CameraLinks(std::unique_ptr<engine::cCheck> worker, CameraFormLink& form)
    : worker_(std::move(worker)), form_(form) {
    worker_->setForm(this);
}

CameraLinks::~CameraLinks() = default;

void CameraLinks::useScheduleRow(int row) {
    scheduleRow_ = row;
    worker_->setScheduleRow(this);
}

void CameraLinks::setStillGrabber(std::shared_ptr<platform::capture::StillGrabber> grabber) {
    worker_->setFrameSource(std::move(grabber));
}
bool CameraLinks::resize() {
    return worker_->resize();
}
void CameraLinks::setEnable(bool enabled) {
    worker_->setEnable(enabled);
}
std::int16_t CameraLinks::Nextcobj() const {
    return worker_->Nextcobj();
}
void CameraLinks::setNextcobj(std::int16_t camera) {
    worker_->setNextcobj(camera);
}
std::int32_t CameraLinks::getSizeX() const {
    return worker_->getSizeX();
}

const engine::AlarmSettings& CameraLinks::alarmSettings() const {
    return form_.alarmSettings();
}
void CameraLinks::setProgressBar1(int value) {
    form_.setProgressBar1(value);
}
void CameraLinks::showStatus(const QString& text) {
    form_.showCameraStatus(text);
}

// Until useScheduleRow sets a row, scheduleRow_ is -1 and every slot counts as inactive without
// asking the form.
bool CameraLinks::isActiveSlot(int slot) const {
    return scheduleRow_ >= 0 && form_.scheduleSlotActive(scheduleRow_, slot);
}

} // namespace mainwindow
