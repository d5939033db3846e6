#include "callsviewing/RemoteListener.h"

#include "callsviewing/SoundRecorder.h"
#include "common/Conversions.h"

#include <exception>

namespace callsviewing {

std::int32_t portFromText(const QString& text) {
    return common::toInt32(common::Val(text));
}

RemoteListener::RemoteListener(frmVOIP::Dependencies formDependencies, ListenerPanelLink& panel,
                               std::unique_ptr<platform::net::StreamSocket> ServiceSocket,
                               SocketFactory newSocket, SoundRecorder* recorder)
    : deps_(formDependencies), panel_(panel), ServiceSocket_(std::move(ServiceSocket)),
      newSocket_(std::move(newSocket)), recorder_(recorder) {
    ServiceSocket_->setEvents(this);
}

RemoteListener::~RemoteListener() {
    // Detached first, so the socket holds no pointer to this listener while the forms are deleted.
    ServiceSocket_->setEvents(nullptr);
    for (const auto& form : forms_)
        delete form.data();
}

bool RemoteListener::StartRemoteListener() {
    try {
        const std::int32_t port = portFromText(panel_.VoipPortText());
        if (port < 0 || port > 65535)
            return false;
        ServiceSocket_->setLocalPort(port);
        ServiceSocket_->listen();
        return true;
    } catch (const std::exception&) {
        // An exception from reading the port or from listening becomes a plain false.
        return false;
    }
}

void RemoteListener::onAcceptRequest(platform::net::SocketId id) {
    try {
        AcceptRemoteViewer(id);
    } catch (const std::exception&) {
        // The viewer's request simply goes unanswered.
    }
}

void RemoteListener::AcceptRemoteViewer(platform::net::SocketId SocketId) {
    const common::Tick now = deps_.runtime.clock().tickCount();
    // The spacing is the unsigned difference of the two tick counts, so a viewer weeks after
    // the last one is not taken for one arriving too soon.
    const common::Tick sinceLast = now - LastAcceptTick_;
    if (deps_.host.NumOfRemoteConnect() >= 1 ||
        (hasAccepted_ && sinceLast < common::Tick{AcceptSpacingMs})) {
        // Busy or too soon: closed rather than left pending for ever.
        ServiceSocket_->rejectPending(SocketId);
        return;
    }
    auto videoSocket = newSocket_();
    auto audioSocket = newSocket_();
    auto* form = new frmVOIP(deps_, std::move(videoSocket), std::move(audioSocket));
    forms_.removeAll(nullptr);
    forms_.append(form);
    if (recorder_)
        recorder_->SetWaveInForm(form);
    if (panel_.AudioEnable() && panel_.SoundInputOpen()) {
        try {
            form->OpenAudioPort(common::Val(panel_.VoipPortText()) + 1);
        } catch (const std::exception&) {
        }
    }
    form->VoipPW = panel_.PasswordText().trimmed();
    try {
        form->AcceptConnect(SocketId);
    } catch (const std::exception&) {
        // A pending viewer that has gone: its form goes and the next viewer is taken.
        form->discard();
        throw;
    }
    // Counted only once accepted: the form's closing step counts it out again.
    LastAcceptTick_ = now;
    hasAccepted_ = true;
    deps_.host.setNumOfRemoteConnect(
        static_cast<std::int16_t>(deps_.host.NumOfRemoteConnect() + 1));
}

void RemoteListener::HangupNetwork() {
    for (const auto& form : loadedForms())
        form->HangupNetwork();
}

void RemoteListener::AlertRemote(std::int16_t camnum) {
    for (const auto& form : loadedForms())
        form->AlertRemote(camnum);
}

// Returns a separate list, so forms_ may change while a caller loops. Its pointers are bare and
// meant for immediate use, not for keeping.
QList<frmVOIP*> RemoteListener::loadedForms() const {
    QList<frmVOIP*> loaded;
    for (const auto& form : forms_)
        if (form && !form->isUnloaded())
            loaded.append(form.data());
    return loaded;
}

} // namespace callsviewing
