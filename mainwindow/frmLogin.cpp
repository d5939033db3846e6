#include "mainwindow/frmLogin.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mainwindow {

frmLogin::frmLogin(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Tavix"));
    auto* txtUserName = new QPlainTextEdit;
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    txtUserName->setReadOnly(true);
    txtUserName->setPlainText(QStringLiteral(
        "Please read before you use this program.\n\n"
        "This program watches the pictures of your own cameras and raises alarms on what it "
        "takes for movement. It can miss an intruder and it can raise a false alarm; it is no "
        "replacement for a monitored alarm system, and you use it at your own risk.\n\n"
        "Only watch places you are allowed to watch, and respect the privacy of the people "
        "you record. You are responsible for the calls, messages and appliance switching that "
        "alarms set off.\n\n"
        "Press \"I Agree\" to use the program on these terms, or \"I Disagree\" to leave it."));
    cmdAgree = new QPushButton(QStringLiteral("I Agree"));
    cmdAgree->setObjectName(QStringLiteral("cmdAgree"));
    cmdDisagree = new QPushButton(QStringLiteral("I Disagree"));
    cmdDisagree->setObjectName(QStringLiteral("cmdDisagree"));
    for (QPushButton* button : {cmdAgree, cmdDisagree})
        button->setAutoDefault(false);
    connect(cmdAgree, &QPushButton::clicked, this, [this] {
        loginSucceeded_ = true;
        accept();
    });
    connect(cmdDisagree, &QPushButton::clicked, this, [this] { reject(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtUserName);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdAgree);
    buttons->addWidget(cmdDisagree);
    layout->addLayout(buttons);
}

void frmLogin::reject() {
    loginSucceeded_ = false;
    QDialog::reject();
}

} // namespace mainwindow
