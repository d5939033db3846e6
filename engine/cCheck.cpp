#include "engine/cCheck.h"

#include "common/Conversions.h"
#include "common/ErrorGuards.h"
#include "common/RuntimeError.h"
#include "engine/FrameSurface.h"
#include "engine/TraceLog.h"
#include "platform/jpeg/JpegEncoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace engine {

namespace {

using common::ErrObjectNotSet;
using common::holdsOrFails;
using common::skipOnError;

// Shows nothing: the status line of a worker that has no settings form.
class NoStatus : public StatusLineLink {
public:
    void showStatus(const QString&) override {}
};

} // namespace

// log_ is built from the member appFolder_, because the parameter is already moved from by then;
// this relies on appFolder_ being declared before log_.
cCheck::cCheck(platform::runtime::Runtime& runtime, platform::audio::SoundPlayer& sound,
               QString appFolder)
    : runtime_(runtime), sound_(sound), appFolder_(std::move(appFolder)),
      log_(runtime.clock(), appFolder_) {}

cCheck::~cCheck() {
    SaveMask();
}

void cCheck::startDetection(const DetectionSettings& values) {
    IsStop_ = false;
    ResetFreeStatus();
    beginAlarm_ = now();
    detection_ = values;
    lbSensoralert_ = false;
}

void cCheck::raiseSensorAlarm(const QString& text) {
    VoicePlaybackFile_ = text;
    lbSensoralert_ = true;
}

CameraSettingsLink& cCheck::form() const {
    if (!lcFset_)
        throw common::RuntimeError(ErrObjectNotSet, QStringLiteral("No settings form"));
    return *lcFset_;
}

MainWindowLink& cCheck::mainWindow() const {
    if (!mainWindow_)
        throw common::RuntimeError(ErrObjectNotSet, QStringLiteral("No main window"));
    return *mainWindow_;
}

void cCheck::showAlertIcon(const QString& icon) {
    skipOnError([&] { mainWindow().setAlertIcon(camIndex_, icon); });
}

QString cCheck::maskPath() const {
    return appFolder_ + QStringLiteral("/mask") + QString::number(camIndex_);
}

// --- frames -----------------------------------------------------------------------------------

void cCheck::ShowBitmap(cDIBSection& target, const platform::capture::GrabbedFrame& frame) const {
    copyFrameToSurface(frame, target);
}

std::int32_t cCheck::getSizeX() const {
    // The mask's size stands in for the surface's, since resize sets both.
    if (!mask_.isSized())
        throw common::RuntimeError(ErrObjectNotSet, QStringLiteral("No frame surface"));
    return surface_.dib_width();
}

void cCheck::MyFrameCallback2() {
    if (!gCapStill_)
        return;
    // On a failure the surface keeps the last picture copied.
    skipOnError([&] {
        auto frame = gCapStill_->take();
        if (!frame)
            return; // none yet: the next tick asks again
        current_ = std::move(frame);
        ShowBitmap(surface_, *current_);
        if (detection_.lbDtimedate)
            overlay_.draw(surface_, generalDateText(runtime_.clock().localDateTime()), Camname_);
        if (isRecordVideo_ && recorder_)
            recorder_->WriteAvi(surface_.DIBSectionBitsPtr(),
                                surface_.BytesPerScanLine() * surface_.dib_height());
    });
}

bool cCheck::resize() {
    if (!gCapStill_)
        return true;
    const auto frame = gCapStill_->take();
    if (!frame)
        return false;
    const int width = frame->width();
    const int height = frame->height();
    grid_.reset(width, height);
    mask_.reset(width, height);
    LoadMask(width, height);
    surface_.CleanUp();
    surface_.Create(width, height, 3);
    return true;
}

// --- motion -----------------------------------------------------------------------------------

void cCheck::MyFrameinit() {
    if (!gCapStill_)
        return;
    // On a failure the reference grid may be partly filled.
    skipOnError([&] {
        auto frame = gCapStill_->take();
        if (!frame)
            return;
        current_ = std::move(frame);
        grid_.fill(*current_, mask_, DetectStep_);
    });
}

std::int16_t cCheck::checkother_point(std::int16_t x, std::int16_t y) const {
    if (!current_)
        throw common::RuntimeError(ErrObjectNotSet, QStringLiteral("No frame"));
    return grid_.changedNeighbours(
        *current_, mask_, {DetectStep_, detection_.MaxColorDiff, detection_.lbcompareFirst}, x, y);
}

bool cCheck::MeasureMotion() {
    larger_count_ = 0;
    if (!current_)
        throw common::RuntimeError(ErrObjectNotSet, QStringLiteral("No frame"));
    larger_count_ = grid_.scan(*current_, mask_,
                               {DetectStep_, detection_.MaxColorDiff, detection_.lbcompareFirst});
    form().setProgressBar1(larger_count_);
    const common::Tick at = now();
    if (larger_count_ < detection_.SliderValue) {
        beginAlarm_ = at;
        return false;
    }
    if (common::tickDiff(at, beginAlarm_) > detection_.iDuration) {
        beginAlarm_ = at;
        return true;
    }
    return false;
}

// --- alarm ------------------------------------------------------------------------------------

void cCheck::updateSchedule() {
    const QTime time = runtime_.clock().localDateTime().time();
    const int slot = time.hour() * 6 + time.minute() / 10;
    scheduleActive_ = lcSchedule_ && lcSchedule_->isActiveSlot(slot);
}

bool cCheck::reAlarmPeriodOver(common::Tick at) const {
    return common::tickDiff(at, last_alarmed_) / 1000.0 >=
           common::toInt16(settings().reAlarmSeconds);
}

void cCheck::checknow() {
    const common::Tick at = now();
    if (status_ == AlertShowing) {
        if (holdsOrFails([&] { return reAlarmPeriodOver(at); })) {
            showAlertIcon(IconAlarmOff);
            setStatus(Armed);
        }
        return;
    }
    if (status_ != Armed || !scheduleActive_)
        return;

    if (pending_.pending) {
        const bool delayOver = holdsOrFails([&] {
            const std::int64_t delayMs =
                std::int64_t{common::toInt32(settings().alarmDelaySeconds)} * 1000;
            if (delayMs > std::numeric_limits<std::int32_t>::max() ||
                delayMs < std::numeric_limits<std::int32_t>::min())
                throw common::RuntimeError(common::ErrOverflow, QStringLiteral("Overflow"));
            return common::tickDiff(at, pending_.tick) >= delayMs;
        });
        if (delayOver) {
            last_alarmed_ = at;
            pending_.pending = false;
            trigger_Action();
        }
        return;
    }

    if (lbSensoralert_) {
        // The sensor's own alert text is already in VoicePlaybackFile.
        pending_ = {at, true};
        lbSensoralert_ = false;
    } else if (detection_.lbVideoDetect) {
        // A scan that fails counts as motion: better a false alarm than a missed one.
        if (holdsOrFails([&] { return MeasureMotion(); })) {
            pending_.tick = at;
            skipOnError([&] { VoicePlaybackFile_ = settings().voiceMessage; });
            pending_.pending = true;
        }
    }
    if (pending_.pending) {
        showAlertIcon(IconAlarmOn);
        if (holdsOrFails([&] { return common::toInt16(settings().alarmDelaySeconds) == 0; })) {
            last_alarmed_ = at;
            pending_.pending = false;
            trigger_Action();
        }
    }
}

template <class Action> void cCheck::runAction(const char* name, Action action) {
    common::reportingErrors(action, [&](const QString& why) {
        TraceLine(QStringLiteral("Camera %1: %2 action failed: %3")
                      .arg(camIndex_ + 1)
                      .arg(QLatin1String(name), why));
    });
}

void cCheck::trigger_Action() {
    if (status_ != Armed)
        return;
    AlertRemoteViewers(camIndex_);
    setStatus(ActionsRunning);
    runAction("sound", [&] {
        if (settings().alarmSoundOn)
            playsound(settings().alarmSoundFile);
    });
    runAction("X10", [&] {
        if (!settings().x10ApplianceOn)
            return;
        if (!x10_)
            throw common::RuntimeError(ErrObjectNotSet, QStringLiteral("No X10 window"));
        if (!x10_->isBusy())
            x10_->TurnAllOn();
    });
    runAction("web alert", [&] {
        if (settings().webServiceAlertOn)
            mainWindow().PendrixAlert();
    });
    runAction("phone call", [&] {
        if (settings().phoneCallOn)
            StartVoiceCall();
    });
    if (!isRecordVideo_)
        EndAlarm();
}

void cCheck::AlertRemoteViewers(std::int16_t camera) {
    if (!viewers_)
        return;
    std::vector<RemoteViewerLink*> viewers;
    runAction("remote viewer list", [&] { viewers = viewers_->remoteViewers(); });
    for (RemoteViewerLink* viewer : viewers)
        runAction("remote viewer", [&] { viewer->AlertRemote(camera); });
}

bool cCheck::StartVoiceCall() {
    if (!phone_)
        throw common::RuntimeError(ErrObjectNotSet, QStringLiteral("No call controller"));
    phone_->setRepeatVoiceTime(common::toInt16(mainWindow().voiceRepeatText()));
    if (phone_->Callstatus() != CallControllerLink::CallIdle)
        return false;
    if (!phone_->Make_callnow(settings().voiceCall))
        return false;
    // The controller reads these only once the call is connected.
    phone_->setPauseTime(common::toInt16(settings().pagerPauseSeconds));
    phone_->setPagerCode(settings().pagerCode);
    phone_->setVoiceMessage(VoicePlaybackFile_);
    return true;
}

void cCheck::EndAlarm() {
    if (IsStop_)
        return;
    skipOnError([&] {
        if (settings().recordImageOn)
            return;
        const QString picture = appFolder_ + QStringLiteral("/sv~") + QString::number(camIndex_) +
                                QStringLiteral(".jpg");
        if (QFileInfo::exists(picture))
            QFile::remove(picture);
    });
    if (holdsOrFails([&] { return reAlarmPeriodOver(now()); })) {
        showAlertIcon(IconAlarmOff);
        setStatus(Armed);
    } else {
        setStatus(AlertShowing);
    }
    skipOnError([&] { form().barLabel().showStatus(QString()); });
}

void cCheck::StopAction() {
    IsStop_ = true;
    if (isRecordVideo_) {
        isRecordVideo_ = false;
        skipOnError([&] { mainWindow().setRecordIcon(camIndex_, IconAlarmOff); });
        if (recorder_)
            skipOnError([&] { recorder_->CloseAvi(); });
    }
    showAlertIcon(IconAlarmOff);
}

void cCheck::playsound(const QString& fileName) {
    skipOnError([&] {
        const QString path =
            fileName.isEmpty() ? fileName : QDir(appFolder_).absoluteFilePath(fileName);
        sound_.play(path);
    });
}

// --- JPEG frames ------------------------------------------------------------------------------

namespace {

// Built anew for each encoding from the surface's current bit pointer, since resize recreates the
// surface.
platform::jpeg::BottomUpBgr pictureOf(const cDIBSection& surface) {
    return {surface.DIBSectionBitsPtr(), surface.dib_width(), surface.dib_height(),
            surface.BytesPerScanLine()};
}

} // namespace

bool cCheck::capture_and_save(const QString& fileName) {
    try {
        platform::jpeg::writeJpegFile(pictureOf(surface_), detection_.iPicQuality, fileName);
        return true;
    } catch (...) {
    }
    NoStatus noStatus;
    StatusLineLink& status = lcFset_ ? lcFset_->barLabel() : noStatus;
    log_.WriteActivityLog(QStringLiteral("Video") + QString::number(camIndex_ + 1),
                          QStringLiteral("Error when saving to JPEG"), QStringLiteral("Sentiv"),
                          status, detection_.writelog);
    return false;
}

std::optional<QByteArray> cCheck::capture_and_send(const QString&, std::int16_t quality) {
    if (IsStop_)
        return std::nullopt;
    const QByteArray failed(1, '\0');
    if (quality < 1 || quality > 100)
        return failed;
    try {
        QByteArray frame = platform::jpeg::encodeJpeg(pictureOf(surface_), quality);
        frame.append(4, '\0');
        return frame;
    } catch (...) {
        return failed;
    }
}

// --- mask -------------------------------------------------------------------------------------

void cCheck::getpstart(std::int16_t& x, std::int16_t& y) const {
    // The narrowing loses nothing, as the corners are only ever set from 16-bit values.
    x = static_cast<std::int16_t>(startX_);
    y = static_cast<std::int16_t>(startY_);
}

void cCheck::getpend(std::int16_t& x, std::int16_t& y) const {
    x = static_cast<std::int16_t>(endX_);
    y = static_cast<std::int16_t>(endY_);
}

void cCheck::putpstart(std::int16_t x, std::int16_t y) {
    startX_ = x;
    startY_ = y;
}

void cCheck::putpend(std::int16_t x, std::int16_t y) {
    endX_ = x;
    endY_ = y;
    // putpstart has to come first. Both corners are included, and an end corner left of or above
    // the start excludes nothing. Rows are flipped for the bottom-up mask: at height 240, editor
    // row 0 is mask row 239.
    const int width = std::min(surface_.dib_width(), mask_.width());
    const int height = std::min(surface_.dib_height(), mask_.height());
    // Clipped first: only the part inside the picture is visited.
    const int left = std::max(startX_, 0);
    const int right = std::min(endX_, width - 1);
    const int top = std::max(startY_, 0);
    const int bottom = std::min(endY_, height - 1);
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column)
            mask_.set(column, surface_.dib_height() - 1 - row, DetectionMask::Excluded);
}

void cCheck::setpicmask(std::int16_t x, std::int16_t y, std::uint8_t value) {
    mask_.set(x, y, value);
}

std::uint8_t cCheck::getpicmask(std::int16_t x, std::int16_t y) const {
    return mask_.at(x, y);
}

void cCheck::LoadMask(int, int) {
    // A failed load is ignored, so resize still goes on to create the surface.
    skipOnError([&] { mask_.load(maskPath()); });
}

void cCheck::SaveMask() {
    skipOnError([&] { mask_.save(maskPath()); });
}

} // namespace engine
