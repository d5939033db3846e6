// What the fuzz programs share: a broken rule stops the run where the fuzzer sees it, and the
// input bytes go to the file the reader under test opens.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace fuzz {

inline void check(bool holds) {
    if (!holds)
        __builtin_trap();
}

// False when the file cannot be opened; the input is then passed over.
inline bool writeInput(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(bytes);
    return true;
}

} // namespace fuzz
