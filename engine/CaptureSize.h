#pragma once

#include "engine/CaptureLinks.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace engine {

// 8 for widths below 180, else 16.
std::int16_t GridStepForWidth(std::int16_t width);

// The one-digit size code of a frame width: 80 0, 88 1, 160 2, 176 3, 320 4, 352 5, 640 6,
// anything else 7.
std::int16_t SizeCodeForWidth(std::int16_t width);

// VideoSizeN: the size code of the camera's surface width; throws when it has no surface.
std::int16_t VideoSizeN(const CaptureCameraLink& camera);

// What a size choice does to the main window.
class CaptureSizeMainWindowLink {
public:
    virtual ~CaptureSizeMainWindowLink() = default;
    // The main window's readiness flag: choices made while it loads are ignored.
    virtual bool isLoaded() const = 0;
    virtual void setVideoTimerEnabled(bool enabled) = 0;
    virtual void SaveMainSettings() = 0;
    virtual void ShowMess(const QString& message) = 0;
};

// The capture size, the size of the live picture, and the spacing of the detection grid: 320 x
// 240 and a step of 4 until a size is chosen. The camera's frames keep the device's own size, so
// the mask file stays valid. The main window stores the choice.
class CaptureSize {
public:
    // The size list's entries, by size index, and its text before any choice.
    static QStringList sizeListTexts();
    static QString sizeListInitialText() { return QStringLiteral("----"); }

    std::int16_t width() const { return width_; }
    std::int16_t height() const { return height_; }
    std::int16_t DetectStep() const { return detectStep_; }

    // The size of the table entry (any unknown index: 160 x 120) and the grid step for it.
    void SetCaptureSize(std::int16_t index);

    // A choice in the size list: the live picture takes it when the camera is next connected;
    // stops the main loop until something starts it again. The settings saved then include it.
    void sizeChosen(std::int16_t index, CaptureSizeMainWindowLink& host);

private:
    std::int16_t width_ = 320;
    std::int16_t height_ = 240;
    std::int16_t detectStep_ = 4;
};

} // namespace engine
