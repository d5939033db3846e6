#include "mainwindow/InstallationSettings.h"

#include "common/RuntimeError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>

namespace mainwindow {

namespace {
// Error number of a missing or unreadable file, as the file functions report it.
using common::ErrFileNotFound;
using common::ErrInvalidValue;
constexpr std::int32_t MaxKeyNumber = 65535;

// Only an absent key throws; a key with an empty value passes as empty text. QSettings puts the
// keys of an [installation] section under "installation/", hence the prefix.
QString requiredText(const QSettings& file, const QString& key) {
    const QString name = QStringLiteral("installation/") + key;
    if (!file.contains(name))
        throw common::RuntimeError(ErrInvalidValue,
                                   QStringLiteral("Installation setting %1 is missing").arg(key));
    return file.value(name).toString();
}

std::int32_t requiredKeyNumber(const QSettings& file, const QString& key) {
    bool ok = false;
    const int value = requiredText(file, key).trimmed().toInt(&ok);
    if (!ok || value < 1 || value > MaxKeyNumber)
        throw common::RuntimeError(ErrInvalidValue,
                                   QStringLiteral("Installation setting %1 is invalid").arg(key));
    return value;
}
// A web address as it stands; a relative name as the file address of that page in folder.
QString requiredPage(const QSettings& file, const QString& key, const QDir& folder) {
    const QString text = requiredText(file, key).trimmed();
    const QUrl address(text, QUrl::StrictMode);
    const QString scheme = address.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (!address.isValid() || address.host().isEmpty())
            throw common::RuntimeError(
                ErrInvalidValue, QStringLiteral("Installation setting %1 is invalid").arg(key));
        return text;
    }
    const QString page = QDir::cleanPath(text);
    if (text.isEmpty() || !scheme.isEmpty() || QDir::isAbsolutePath(page) ||
        page.startsWith(QLatin1String("..")))
        throw common::RuntimeError(ErrInvalidValue,
                                   QStringLiteral("Installation setting %1 is invalid").arg(key));
    return QUrl::fromLocalFile(folder.absoluteFilePath(page)).toString();
}
} // namespace

QString InstallationSettings::defaultPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/installation.ini");
}

InstallationSettings InstallationSettings::read(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        throw common::RuntimeError(ErrFileNotFound,
                                   QStringLiteral("Installation file not found: %1").arg(path));
    const QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        throw common::RuntimeError(ErrFileNotFound,
                                   QStringLiteral("Installation file unreadable: %1").arg(path));

    InstallationSettings values;
    // The access code box holds five digits at most; the delivered default has four.
    values.IncomingAccessCode = requiredText(file, QStringLiteral("IncomingAccessCode"));
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    if (!fourDigits.match(values.IncomingAccessCode).hasMatch())
        throw common::RuntimeError(ErrInvalidValue,
                                   QStringLiteral("Installation setting IncomingAccessCode is "
                                                  "invalid"));
    values.ViewerPassword = requiredText(file, QStringLiteral("ViewerPassword"));
    values.WebServiceBase = requiredText(file, QStringLiteral("WebServiceBase"));
    values.EncodeExponent = requiredKeyNumber(file, QStringLiteral("EncodeExponent"));
    values.EncodeModulus = requiredKeyNumber(file, QStringLiteral("EncodeModulus"));
    values.DecodeExponent = requiredKeyNumber(file, QStringLiteral("DecodeExponent"));
    values.DecodeModulus = requiredKeyNumber(file, QStringLiteral("DecodeModulus"));
    const QDir folder = info.absoluteDir();
    values.HelpAddress = requiredPage(file, QStringLiteral("HelpPage"), folder);
    values.ProductAddress = requiredPage(file, QStringLiteral("ProductPage"), folder);
    return values;
}

} // namespace mainwindow
