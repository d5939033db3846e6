#include "mainwindow/VoipPortBoxes.h"

#include "common/Conversions.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <exception>

namespace mainwindow {

VoipPortBoxes::VoipPortBoxes(QLineEdit* videoBox, QLineEdit* audioBox, QObject* parent)
    : QObject(parent), videoBox_(videoBox), audioBox_(audioBox) {
    videoBox_->installEventFilter(this);
    audioBox_->installEventFilter(this);
}

bool VoipPortBoxes::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool digit =
            text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9');
        const bool passes = digit || key->key() == Qt::Key_Backspace;
        // Keys that type nothing (arrows, tab) move and edit as usual.
        return !passes && !text.isEmpty();
    }
    if (event->type() == QEvent::FocusOut && watched == videoBox_) {
        const QString text = videoBox_->text();
        std::int32_t port = 6000;
        try {
            if (common::IsNumeric(text)) {
                const std::int32_t value = common::toInt32(text);
                if (value >= 1 && value <= 65535)
                    port = value;
            }
        } catch (const std::exception&) {
        }
        videoBox_->setText(QString::number(port));
        audioBox_->setText(QString::number(port + 1));
    }
    return false;
}

} // namespace mainwindow
