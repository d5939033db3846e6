#include "mainwindow/PhoneEvents.h"

#include <array>

namespace mainwindow {
namespace {

struct MenuEntry {
    QChar digit;
    AlarmBox box;
    const char* word;
};

constexpr std::array<MenuEntry, 4> Menu = {{
    {QChar(u'1'), AlarmBox::AlarmSound, "alarm sound"},
    {QChar(u'2'), AlarmBox::PhoneCall, "phone call"},
    {QChar(u'3'), AlarmBox::Appliance, "appliance"},
    {QChar(u'4'), AlarmBox::WebAlert, "alert tellmark"},
}};

} // namespace

void PhoneEvents::KeyPress(const QString& digit) {
    window_.WriteActivityLog(QStringLiteral("Phone"), QStringLiteral("Digit Received : ") + digit,
                             QStringLiteral("Sentiv"));
    const QChar key = digit.isEmpty() ? QChar() : digit.front();
    QString answer = QStringLiteral(".");
    if (key == u'#') {
        voice_.setCallstatus(callsviewing::CallController::CallClosing);
        answer = QStringLiteral("GoodBye");
    }
    for (const MenuEntry& entry : Menu) {
        if (entry.digit != key)
            continue;
        AlarmBoxesLink* camera = window_.menuCamera();
        if (!camera)
            break;
        // Only a ticked box counts as on; a grey one is switched on.
        const bool on = camera->alarmBox(entry.box) == 1;
        camera->setAlarmBox(entry.box, on ? 0 : 1);
        answer = (on ? QStringLiteral("disable ") : QStringLiteral("enable ")) +
                 QLatin1String(entry.word);
    }
    voice_.SpeechNow(1, answer);
}

void PhoneEvents::Logging(const QString& text) {
    window_.WriteActivityLog(QStringLiteral("Phone"), text, QStringLiteral("Logfile"));
}

// Progress is shown only during the voice message, for example "3/20". In other states the text
// stays as it was, until the last count of a reinitialisation writes "Ready".
void PhoneEvents::Counter(std::int16_t current, std::int16_t endPeriod) {
    const std::int32_t state = voice_.Callstatus();
    if (state == callsviewing::CallController::CallVoice)
        window_.setPhoneStatusText(QStringLiteral("%1/%2").arg(current).arg(endPeriod));
    else if (state == callsviewing::CallController::CallReinit && current == endPeriod)
        window_.setPhoneStatusText(QStringLiteral("Ready"));
}

} // namespace mainwindow
