#include "mainwindow/CameraLinks.h"

#include "mainwindow/WeekScheduleRow.h"
#include "mainwindow/frmSet.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>

namespace mainwindow {
namespace {

int boxValue(const QCheckBox* box) {
    return box->isChecked() ? 1 : 0;
}

} // namespace

CameraLinks::CameraLinks(std::unique_ptr<engine::cCheck> worker, frmSet& form)
    : worker_(std::move(worker)), form_(form) {
    worker_->setForm(this);
}

CameraLinks::~CameraLinks() = default;

void CameraLinks::useScheduleRow(int row) {
    scheduleRow_ = form_.PictWeek.at(static_cast<std::size_t>(row));
    worker_->lcSchedule = this;
}

void CameraLinks::setStillGrabber(std::shared_ptr<platform::capture::StillGrabber> grabber) {
    worker_->gCapStill = std::move(grabber);
}
bool CameraLinks::resize() {
    return worker_->resize();
}
void CameraLinks::setEnable(bool enabled) {
    worker_->isEnable = enabled;
}
std::int16_t CameraLinks::Nextcobj() const {
    return worker_->Nextcobj;
}
void CameraLinks::setNextcobj(std::int16_t camera) {
    worker_->Nextcobj = camera;
}
std::int32_t CameraLinks::getSizeX() const {
    return worker_->getSizeX();
}

QString CameraLinks::Text2() const {
    return form_.Text2->text();
}
QString CameraLinks::Text4() const {
    return form_.Text4->text();
}
QString CameraLinks::Text5() const {
    return form_.Text5->text();
}
QString CameraLinks::Text6() const {
    return form_.Text6->text();
}
QString CameraLinks::Text7() const {
    return form_.Text7->text();
}
QString CameraLinks::Text14() const {
    return form_.Text14->text();
}
int CameraLinks::Check1() const {
    return boxValue(form_.Check1);
}
int CameraLinks::Check2() const {
    return boxValue(form_.Check2);
}
int CameraLinks::Check4() const {
    return boxValue(form_.Check4);
}
int CameraLinks::Check6() const {
    return boxValue(form_.Check6);
}
int CameraLinks::Check16() const {
    return boxValue(form_.Check16);
}
bool CameraLinks::Option1() const {
    return form_.Option1->isChecked();
}
void CameraLinks::setProgressBar1(int value) {
    form_.ProgressBar1->setValue(value);
}
void CameraLinks::showStatus(const QString& text) {
    form_.barLabel->setText(text);
}

bool CameraLinks::isActiveSlot(int slot) const {
    return scheduleRow_ && scheduleRow_->slotActive(slot);
}

} // namespace mainwindow
