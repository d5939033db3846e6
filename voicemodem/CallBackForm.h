#pragma once

// frmCallBack: turns what the telephony callbacks find into events of the control on a later
// turn of the event loop. Findings wait in one ordered queue, so two that arrive before delivery
// both reach the host, in the order they happened; a one-shot 1 ms timer delivers them after the
// telephony messages already waiting.

#include "platform/runtime/Runtime.h"

#include <QString>
#include <cstdint>
#include <deque>
#include <memory>
#include <variant>

namespace voicemodem {

// Message codes of Ping.
namespace ping {
inline constexpr std::int32_t Ring = 1;
inline constexpr std::int32_t Offered = 2;
inline constexpr std::int32_t Connected = 3;
inline constexpr std::int32_t DigitString = 1; // PingString type of a touch-tone digit
} // namespace ping

// The form's events, handled by the control.
class CallBackEvents {
public:
    virtual void CallBackMessage(std::int32_t mess, std::int32_t param) = 0;
    virtual void CallBackError(std::int32_t errNumber, const QString& errDescription) = 0;
    virtual void CallBackCallerID(const QString& number, const QString& name,
                                  std::int32_t flags) = 0;
    virtual void CallBackString(const QString& mess, std::int32_t mType) = 0;
    virtual void CallBackIdle() = 0;
    virtual void CallBackHook(bool onHook) = 0;

protected:
    ~CallBackEvents() = default;
};

class CallBackForm {
public:
    CallBackForm(platform::runtime::Runtime& runtime, CallBackEvents& events);
    ~CallBackForm();
    CallBackForm(const CallBackForm&) = delete;
    CallBackForm& operator=(const CallBackForm&) = delete;

    void Ping(std::int32_t mess, std::int32_t param);
    void PingCallerID(const QString& number, const QString& name, std::int32_t flags);
    void PingString(const QString& mess, std::int32_t mType);
    void PingError(std::int32_t errNumber, const QString& errDescription);
    void PingHook(bool onHook);
    void PingIdle();
    // Error raised at once, inside the caller (a failed release of an idle call).
    void RaiseErrorNow(std::int32_t errNumber, const QString& errDescription);

    // lblEvent: the last call state as decimal text.
    const QString& lblEvent() const { return lblEvent_; }
    void setLblEvent(const QString& text) { lblEvent_ = text; }

    std::size_t pendingCount() const { return pending_.size(); }
    // True while this form lives; a handler that may release the control checks it afterwards.
    std::shared_ptr<const bool> aliveFlag() const { return alive_; }

private:
    struct Message {
        std::int32_t mess, param;
    };
    struct CallerID {
        QString number, name;
        std::int32_t flags;
    };
    struct String {
        QString mess;
        std::int32_t mType;
    };
    struct Error {
        std::int32_t number;
        QString description;
    };
    struct Hook {
        bool onHook;
    };
    struct Idle {};
    using Pending = std::variant<Message, CallerID, String, Error, Hook, Idle>;

    void enqueue(Pending event);
    void deliverPending();
    void deliver(const Pending& event);

    platform::runtime::Runtime& runtime_;
    CallBackEvents& events_;
    std::unique_ptr<platform::runtime::Timer> timer_;
    std::deque<Pending> pending_;
    QString lblEvent_ = QStringLiteral("Event");
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace voicemodem
