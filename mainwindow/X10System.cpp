#include "mainwindow/X10System.h"

#include "mainwindow/CameraSystem.h"
#include "mainwindow/GuardedStep.h"
#include "mainwindow/RunControl.h"

namespace mainwindow {

X10System::X10System(X10WindowLink& window, RunControl& run, CameraSystem& cameras,
                     StatusMainWindowLink& view)
    : window_(window), run_(run), cameras_(cameras), view_(view) {
    window_.setHost(this);
}

X10System::~X10System() {
    window_.setHost(nullptr);
}

std::int32_t X10System::Startnow() const {
    return run_.Startnow();
}

void X10System::Start_Button_Click() {
    guarded([&] { run_.Start_Button_Click(); });
}

engine::cCheck* X10System::CameraWorker(int camera) const {
    return cameras_.CameraWorker(camera);
}

} // namespace mainwindow
