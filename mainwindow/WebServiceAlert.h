#pragma once

#include "mainwindow/InstallationSettings.h"

#include <QString>
#include <QUrl>
#include <functional>

namespace platform::net {
class HttpGet;
}

namespace mainwindow {

// What an alert request carries besides the installation's values, read when it is sent.
struct WebAlertSource {
    std::function<QString()> runKey; // RemoteKey
    std::function<QString()> login;  // the "login" box
    // A diagnostic line when no request can be sent.
    std::function<void(const QString&)> trace;
};

// The main window's web-service alert: one GET naming the user and carrying the run key in the
// codec's form; nothing is read back and nothing of it ever fails an alarm.
class WebServiceAlert {
public:
    WebServiceAlert(platform::net::HttpGet& http, const InstallationSettings& installation,
                    WebAlertSource source);

    void PendrixAlert() noexcept { WebServiceRequest(13); }
    void WebServiceRequest(std::int32_t code) noexcept;

    // The address a request sends, or an empty address when the base address is empty or not a
    // web address.
    QUrl requestAddress(std::int32_t code) const;

private:
    platform::net::HttpGet& http_;
    InstallationSettings installation_;
    WebAlertSource source_;
};

} // namespace mainwindow
