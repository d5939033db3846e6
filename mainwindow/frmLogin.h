#pragma once

#include <QDialog>

class QPushButton;

namespace mainwindow {

// The usage agreement shown before the first run's wizard; the program ends unless it is accepted.
class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(QWidget* parent = nullptr);

    // True once "I Agree" was pressed; False before any choice, after "I Disagree" or a close.
    bool LoginSucceeded() const { return loginSucceeded_; }

    // "I Disagree", and the close box and Escape.
    void reject() override;

    QPushButton* cmdAgree;    // "I Agree"
    QPushButton* cmdDisagree; // "I Disagree"

private:
    bool loginSucceeded_ = false;
};

} // namespace mainwindow
