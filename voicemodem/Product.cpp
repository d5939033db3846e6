/*
 * Builds the product's fixed texts, with aboutText gathering the version label and legal notice
 * for the about box.
 */
#include "voicemodem/LineDeckDialogs.h"

namespace voicemodem::product {

QString name() {
    return QStringLiteral("Line Deck");
}

// Version numbers 1, 2 and 0 give "Line Deck Ocx V 1.2.0".
QString versionLabel() {
    return name() + QStringLiteral(" Ocx V ") + QString::number(VersionMajor) + QLatin1Char('.') +
           QString::number(VersionMinor) + QLatin1Char('.') + QString::number(VersionRevision);
}

QString legalNotice() {
    return QStringLiteral("Copyright (C) The Tavix developers. Free to use with Tavix.");
}

AboutText aboutText() {
    return AboutText{QStringLiteral("Tavix"), versionLabel(), legalNotice(),
                     QStringLiteral("https://tavix.example/")};
}

QString failureBoxTitle() {
    return QStringLiteral("Line Deck OCX");
}

// The procedure name goes in unchanged: "ConvertToLong" gives a text starting "Unexpected Error in
// ConvertToLong".
QString failureBoxText(const QString& procedure) {
    return QStringLiteral("Unexpected Error in ") + procedure +
           QStringLiteral(", Please Email support@tavix.example");
}

} // namespace voicemodem::product
