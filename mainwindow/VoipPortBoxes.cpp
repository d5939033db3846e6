/*
 * Restricts typing in both boxes through installTyping, but watches only the video box for a loss
 * of focus. At that moment its text is turned into one number and both boxes are rewritten from
 * it, replacing what stood in the audio box.
 */
#include "mainwindow/VoipPortBoxes.h"

#include "common/Conversions.h"
#include "mainwindow/TextBoxRules.h"

#include <QEvent>
#include <QLineEdit>
#include <exception>

namespace mainwindow {

VoipPortBoxes::VoipPortBoxes(QLineEdit* videoBox, QLineEdit* audioBox, QObject* parent)
    : QObject(parent), videoBox_(videoBox), audioBox_(audioBox) {
    installTyping(videoBox_, KeyRule::Digits, 0);
    installTyping(audioBox_, KeyRule::Digits, 0);
    videoBox_->installEventFilter(this);
}

bool VoipPortBoxes::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && watched == videoBox_) {
        const QString text = videoBox_->text();
        std::int32_t port = 6000;
        // A text of 7000 gives 7000 and 7001; a 0, or a conversion that throws, leaves 6000 and
        // gives 6001.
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
