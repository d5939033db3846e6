#pragma once

#include "common/ErrorGuards.h"
#include "engine/TraceLog.h"

#include <QString>

namespace mainwindow {

// Runs one step of a procedure whose steps are guarded on their own: a failure is traced and
// skips just it.
template <typename Step> void guarded(Step&& step) {
    common::reportingErrors(
        step, [](const QString& why) { engine::TraceLine(QStringLiteral("Main window: ") + why); });
}

} // namespace mainwindow
