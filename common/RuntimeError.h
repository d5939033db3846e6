#pragma once

#include "common/ErrorNumbers.h"

#include <QString>
#include <stdexcept>

namespace common {

// A failure with a run-time error number and text, as the platform layers report it.
class RuntimeError : public std::runtime_error {
public:
    RuntimeError(int number, const QString& text)
        : std::runtime_error(text.toStdString()), number_(number), text_(text) {}

    int number() const { return number_; }
    const QString& text() const { return text_; }

private:
    int number_;
    QString text_;
};

} // namespace common
