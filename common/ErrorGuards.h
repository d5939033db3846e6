#pragma once

#include "common/RuntimeError.h"

#include <QString>
#include <exception>
#include <utility>

// How a handler lets one statement fail: skipped, counted as holding, or reported. No failure
// leaves an event handler through these.
namespace common {

// A statement whose failure is passed over.
template <class Statement> void skipOnError(Statement&& statement) noexcept {
    try {
        std::forward<Statement>(statement)();
    } catch (...) {
    }
}

// A test whose failure lets the statements it guards run.
template <class Test> bool holdsOrFails(Test&& test) noexcept {
    try {
        return std::forward<Test>(test)();
    } catch (...) {
        return true;
    }
}

// The text of a failure: a run-time error's own text, else what the library said.
inline QString errorText(const std::exception& error) {
    if (const auto* runtime = dynamic_cast<const RuntimeError*>(&error))
        return runtime->text();
    return QString::fromLocal8Bit(error.what());
}

// A statement whose failure is handed to report as a text and goes no further.
template <class Statement, class Report>
void reportingErrors(Statement&& statement, Report&& report) noexcept {
    try {
        std::forward<Statement>(statement)();
    } catch (const std::exception& error) {
        skipOnError([&] { report(errorText(error)); });
    } catch (...) {
        skipOnError([&] { report(QStringLiteral("unexpected failure")); });
    }
}

} // namespace common
