#pragma once

#include <QObject>

class QLineEdit;

namespace mainwindow {

// The port boxes of the viewer settings page: digits only as typed or pasted; leaving the video box
// puts a valid port there (6000 otherwise) and the audio port, one above it, in the other box.
class VoipPortBoxes : public QObject {
    Q_OBJECT
public:
    VoipPortBoxes(QLineEdit* videoBox, QLineEdit* audioBox, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* videoBox_;
    QLineEdit* audioBox_;
};

} // namespace mainwindow
