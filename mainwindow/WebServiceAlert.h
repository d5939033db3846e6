#pragma once

#include "mainwindow/MainWindowLinks.h"

#include <QString>
#include <QUrl>
#include <functional>

namespace platform::net {
class HttpGet;
}

namespace mainwindow {

// The main window's web-service alert: one GET naming the user and carrying the run key in the
// codec's form; nothing is read back and nothing of it ever fails an alarm.
class WebServiceAlert : public WebAlert {
public:
    // trace: a diagnostic line when no request can be sent.
    WebServiceAlert(platform::net::HttpGet& http, std::function<void(const QString&)> trace = {});

    void PendrixAlert(const WebAlertRequest& request) noexcept override {
        WebServiceRequest(request, 13);
    }
    void WebServiceRequest(const WebAlertRequest& request, std::int32_t code) noexcept;

    // The address a request sends, or an empty address when the base address is empty or not a
    // web address.
    static QUrl requestAddress(const WebAlertRequest& request, std::int32_t code);

private:
    platform::net::HttpGet& http_;
    std::function<void(const QString&)> trace_;
};

} // namespace mainwindow
