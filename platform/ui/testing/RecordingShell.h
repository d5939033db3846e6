#pragma once

#include "platform/ui/Shell.h"

#include <QList>

namespace platform::ui {

// For tests: records what was opened and answers with a set result.
class RecordingShell : public Shell {
public:
    bool open(const QUrl& target) override {
        opened.append(target);
        return result;
    }
    QList<QUrl> opened;
    bool result = true;
};

} // namespace platform::ui
