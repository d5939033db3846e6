#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform::settings {

// Protection of short secrets with a 32-byte key: "enc1:" + base64(nonce + ciphertext).
namespace secretbox {

inline constexpr int KeySize = 32;

bool isProtected(const QString& stored);
QByteArray newKey();
// Throws common::RuntimeError when the key has the wrong size.
QString protect(const QString& plain, const QByteArray& key);
// Empty when the text is not well formed or does not open with the key.
std::optional<QString> unprotect(const QString& stored, const QByteArray& key);

} // namespace secretbox
} // namespace platform::settings
