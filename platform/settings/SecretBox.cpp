/*
 * Seals short texts with libsodium's secretbox and opens them again. protect() joins a fresh
 * nonce, the authentication tag and the ciphertext, encodes them in base64 and puts the mark in
 * front; unprotect() undoes these steps in reverse. A wrong key size throws when sealing but gives
 * an empty result when opening.
 */
#include "platform/settings/SecretBox.h"

#include "common/RuntimeError.h"

#include <sodium.h>

namespace platform::settings::secretbox {

namespace {
const QString Mark = QStringLiteral("enc1:");

void ensureSodium() {
    if (sodium_init() < 0)
        throw common::RuntimeError(common::ErrInvalidCall,
                                   QStringLiteral("Secret protection unavailable"));
}
} // namespace

// Stops the build if the header's plain number ever differs from libsodium's key size.
static_assert(KeySize == crypto_secretbox_KEYBYTES);

bool isProtected(const QString& stored) {
    return stored.startsWith(Mark);
}

QByteArray newKey() {
    ensureSodium();
    QByteArray key(KeySize, Qt::Uninitialized);
    randombytes_buf(key.data(), static_cast<std::size_t>(key.size()));
    return key;
}

QString protect(const QString& plain, const QByteArray& key) {
    ensureSodium();
    if (key.size() != KeySize)
        throw common::RuntimeError(common::ErrInvalidCall,
                                   QStringLiteral("Secret key of the wrong size"));
    QByteArray message = plain.toUtf8();
    // Nonce and tag add 24 + 16 bytes: a 5-byte text seals to 45 bytes, which is 60 base64
    // characters, or 65 with the mark.
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(),
                      Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    // The nonce must be new for each sealing under the same key. It is stored in front because
    // opening needs it.
    randombytes_buf(out, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()),
                          static_cast<unsigned long long>(message.size()), out,
                          reinterpret_cast<const unsigned char*>(key.constData()));
    // Wipes the UTF-8 copy of the plain text before its buffer is released.
    sodium_memzero(message.data(), static_cast<std::size_t>(message.size()));
    return Mark + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> unprotect(const QString& stored, const QByteArray& key) {
    ensureSodium();
    if (!isProtected(stored) || key.size() != KeySize)
        return std::nullopt;
    // Strict decoding rejects stray characters instead of skipping them.
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(Mark.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QByteArray& sealed = *decoded;
    constexpr qsizetype Overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Guards the subtraction below from going negative. Exactly 40 bytes is valid and holds an
    // empty text.
    if (sealed.size() < Overhead)
        return std::nullopt;
    QByteArray message(sealed.size() - Overhead, Qt::Uninitialized);
    const auto* in = reinterpret_cast<const unsigned char*>(sealed.constData());
    // The length passed covers tag and ciphertext: 45 sealed bytes give 21 here and 5 of text. A
    // wrong key or altered data fails the tag check.
    if (crypto_secretbox_open_easy(
            reinterpret_cast<unsigned char*>(message.data()), in + crypto_secretbox_NONCEBYTES,
            static_cast<unsigned long long>(sealed.size()) - crypto_secretbox_NONCEBYTES, in,
            reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        return std::nullopt;
    QString plain = QString::fromUtf8(message);
    sodium_memzero(message.data(), static_cast<std::size_t>(message.size()));
    return plain;
}

} // namespace platform::settings::secretbox
