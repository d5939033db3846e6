/*
 * Implements the dialogs interface with Qt widgets. Each call builds its window on the stack, runs
 * it in a nested event loop through exec() and destroys it on return, so no window state is kept
 * between calls. Events go on being processed while a box is open, so other code can run before
 * the call returns.
 */
#include "voicemodem/LineDeckDialogs.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace voicemodem {

namespace {

// frmAbout: the product's version, legal notice and web address with an Ok button.
class AboutBox : public QDialog {
public:
    // Labels and button have Qt parents, which delete them with the dialog; none needs an explicit
    // delete. The dialog itself has no parent and opens as a top-level window.
    explicit AboutBox(const AboutText& about) {
        setWindowTitle(about.caption);
        auto* layout = new QVBoxLayout(this);
        auto* frame = new QFrame(this);
        frame->setFrameShape(QFrame::StyledPanel);
        auto* frameLayout = new QVBoxLayout(frame);
        auto* version = new QLabel(about.version, frame);
        version->setObjectName(QStringLiteral("lblVersion"));
        auto* copy = new QLabel(about.legal, frame);
        copy->setObjectName(QStringLiteral("lblCopy"));
        copy->setWordWrap(true);
        auto* web = new QLabel(about.webAddress, frame);
        web->setObjectName(QStringLiteral("Label1"));
        frameLayout->addWidget(version);
        frameLayout->addWidget(copy);
        frameLayout->addWidget(web);
        layout->addWidget(frame);
        auto* ok = new QPushButton(QStringLiteral("&Ok"), this);
        ok->setObjectName(QStringLiteral("cmdOk"));
        // accept() hides the dialog and ends the exec() loop in showAbout.
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        layout->addWidget(ok);
    }
};

class QtLineDeckDialogs : public LineDeckDialogs {
public:
    void messageBox(const QString& title, const QString& text) override {
        QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
        box.exec();
    }
    void showAbout(const AboutText& about) override {
        AboutBox box(about);
        box.exec();
    }
};

} // namespace

// Needs a running QApplication by the time a box is shown, as all Qt widgets do.
std::unique_ptr<LineDeckDialogs> makeQtLineDeckDialogs() {
    return std::make_unique<QtLineDeckDialogs>();
}

} // namespace voicemodem
