#pragma once

// The windows the control shows of its own: message boxes and the about box. Both are modal:
// each call returns once the user has closed the window.

#include <QString>
#include <memory>

namespace voicemodem {

struct AboutText {
    QString caption;
    QString version; // lblVersion
    QString legal;   // lblCopy
    QString webAddress;
};

class LineDeckDialogs {
public:
    virtual ~LineDeckDialogs() = default;
    // An OK-only message box.
    virtual void messageBox(const QString& title, const QString& text) = 0;
    // A fresh about box each call.
    virtual void showAbout(const AboutText& about) = 0;
};

// Qt message boxes and about box.
std::unique_ptr<LineDeckDialogs> makeQtLineDeckDialogs();

// Product data and the fixed texts of the boxes.
namespace product {
inline constexpr int VersionMajor = 1;
inline constexpr int VersionMinor = 2;
inline constexpr int VersionRevision = 0;
QString name();         // "Line Deck"
QString versionLabel(); // the product name, " Ocx V ", major.minor.revision
QString legalNotice();
AboutText aboutText();
QString failureBoxTitle(); // "Line Deck OCX"
QString failureBoxText(const QString& procedure);
} // namespace product

} // namespace voicemodem
