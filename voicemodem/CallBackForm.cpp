#include "voicemodem/CallBackForm.h"

#include <exception>

namespace voicemodem {

CallBackForm::CallBackForm(platform::runtime::Runtime& runtime, CallBackEvents& events)
    : runtime_(runtime), events_(events), timer_(runtime.createTimer()) {
    timer_->setInterval(1);
    timer_->setEnabled(false);
    // The tick hands delivery to posted work, so a host handler that releases the control does
    // not destroy the timer inside its own tick.
    timer_->setHandler([this] {
        timer_->setEnabled(false);
        runtime_.post([this, alive = alive_] {
            if (*alive)
                deliverPending();
        });
    });
}

CallBackForm::~CallBackForm() {
    *alive_ = false;
    timer_->setEnabled(false);
}

void CallBackForm::Ping(std::int32_t mess, std::int32_t param) {
    enqueue(Message{mess, param});
}

void CallBackForm::PingCallerID(const QString& number, const QString& name, std::int32_t flags) {
    enqueue(CallerID{number, name, flags});
}

void CallBackForm::PingString(const QString& mess, std::int32_t mType) {
    enqueue(String{mess, mType});
}

void CallBackForm::PingError(std::int32_t errNumber, const QString& errDescription) {
    enqueue(Error{errNumber, errDescription});
}

void CallBackForm::PingHook(bool onHook) {
    enqueue(Hook{onHook});
}

void CallBackForm::PingIdle() {
    enqueue(Idle{});
}

void CallBackForm::RaiseErrorNow(std::int32_t errNumber, const QString& errDescription) {
    events_.CallBackError(errNumber, errDescription);
}

void CallBackForm::enqueue(Pending event) {
    pending_.push_back(std::move(event));
    timer_->setEnabled(true);
}

void CallBackForm::deliverPending() {
    // What arrives while these are delivered waits for the next tick.
    std::deque<Pending> batch;
    batch.swap(pending_);
    const std::shared_ptr<bool> alive = alive_;
    for (const Pending& event : batch) {
        // A host handler may release the control, and this form with it.
        if (!*alive)
            return;
        try {
            deliver(event);
        } catch (const std::exception&) {
            // The host's handler failed; the remaining events still go out.
        }
    }
}

void CallBackForm::deliver(const Pending& event) {
    if (const auto* message = std::get_if<Message>(&event))
        events_.CallBackMessage(message->mess, message->param);
    else if (const auto* caller = std::get_if<CallerID>(&event))
        events_.CallBackCallerID(caller->number, caller->name, caller->flags);
    else if (const auto* text = std::get_if<String>(&event))
        events_.CallBackString(text->mess, text->mType);
    else if (const auto* error = std::get_if<Error>(&event))
        events_.CallBackError(error->number, error->description);
    else if (const auto* hook = std::get_if<Hook>(&event))
        events_.CallBackHook(hook->onHook);
    else
        events_.CallBackIdle();
}

} // namespace voicemodem
