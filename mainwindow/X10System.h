#pragma once

#include "engine/X10WindowLinks.h"
#include "mainwindow/MainWindowLinks.h"
#include "mainwindow/SystemLinks.h"

namespace mainwindow {

class CameraSystem;
class RunControl;

// The X10 window's reach into the running system: the run state and the start button its
// remote presses, the camera workers its sensors raise alarms on, the status line and the
// activity log's switch. It is the window's host while the running system lives.
class X10System : public engine::X10MainWindowLink {
public:
    X10System(X10WindowLink& window, RunControl& run, CameraSystem& cameras,
              StatusMainWindowLink& view);
    ~X10System() override;
    X10System(const X10System&) = delete;
    X10System& operator=(const X10System&) = delete;

    std::int32_t Startnow() const override;
    // A failure is traced and ends the press.
    void Start_Button_Click() override;
    engine::cCheck* CameraWorker(int camera) const override;
    void ShowMess(const QString& text) override { view_.ShowMess(text); }
    bool recordActivities() const override { return view_.recordActivities(); }

private:
    X10WindowLink& window_;
    RunControl& run_;
    CameraSystem& cameras_;
    StatusMainWindowLink& view_;
};

} // namespace mainwindow
