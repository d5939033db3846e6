#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QWidget;

namespace platform::capture {

// One adjustable setting of a capture device (brightness, contrast, ...).
struct DeviceControl {
    QString name;
    int minimum = 0;
    int maximum = 0;
    int value = 0;
};

// The modal pages of a capture filter and its capture pin.
class CapturePageDialogs {
public:
    virtual ~CapturePageDialogs() = default;
    // The index of the chosen format; empty when the user cancelled.
    virtual std::optional<int> chooseFormat(QWidget* owner, const QString& device,
                                            const QStringList& formats, int current) = 0;
    // The new values, one per control; empty when the user cancelled.
    virtual std::optional<std::vector<int>>
    adjustControls(QWidget* owner, const QString& device,
                   const std::vector<DeviceControl>& controls) = 0;
};

// The pages as Qt dialogs.
class QtCapturePageDialogs : public CapturePageDialogs {
public:
    std::optional<int> chooseFormat(QWidget* owner, const QString& device,
                                    const QStringList& formats, int current) override;
    std::optional<std::vector<int>>
    adjustControls(QWidget* owner, const QString& device,
                   const std::vector<DeviceControl>& controls) override;
};

} // namespace platform::capture
