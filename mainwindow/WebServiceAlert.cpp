#include "mainwindow/WebServiceAlert.h"

#include "common/ErrorGuards.h"
#include "mainwindow/PxRSA_Encode.h"
#include "platform/net/HttpGet.h"

#include <QUrlQuery>

namespace mainwindow {

WebServiceAlert::WebServiceAlert(platform::net::HttpGet& http,
                                 std::function<void(const QString&)> trace)
    : http_(http), trace_(std::move(trace)) {}

QUrl WebServiceAlert::requestAddress(const WebAlertRequest& request, std::int32_t code) {
    const QString base = PxRSA_Encode::DecodeNumbers(request.WebServiceBase, request.DecodeExponent,
                                                     request.DecodeModulus);
    QUrl url(base + QStringLiteral("PxLogin.php"), QUrl::StrictMode);
    // Validity alone is not enough: with an empty base, "PxLogin.php" still parses as a relative
    // address, so a web scheme and a host are required too.
    if (base.isEmpty() || !url.isValid() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) ||
        url.host().isEmpty())
        return {};
    const QString key =
        PxRSA_Encode::EncodeText(request.RemoteKey, request.EncodeExponent, request.EncodeModulus);
    // The login is the user's own text: escaped, so it cannot add keys to the query.
    QUrlQuery query;
    query.setQueryItems({{QStringLiteral("app"), QStringLiteral("pxc")},
                         {QStringLiteral("ver"), QStringLiteral("001")},
                         {QStringLiteral("function"), QString::number(code)}});
    QString text = query.toString(QUrl::FullyEncoded);
    // Appended after the fixed items are encoded, so the escapes are not processed twice: a login
    // "a&b" becomes "a%26b" and stays one value.
    text += QStringLiteral("&uid=") + QString::fromLatin1(QUrl::toPercentEncoding(request.login));
    text += QStringLiteral("&key=") + key;
    url.setQuery(text, QUrl::StrictMode);
    return url;
}

void WebServiceAlert::WebServiceRequest(const WebAlertRequest& request,
                                        std::int32_t code) noexcept {
    // The alert is sent blindly; an alarm never fails because of it.
    common::skipOnError([&] {
        if (http_.busy())
            http_.stop();
        const QUrl address = requestAddress(request, code);
        if (address.isEmpty()) {
            if (trace_)
                trace_(QStringLiteral("Web alert not sent: no web service address"));
            return;
        }
        http_.get(address);
    });
}

} // namespace mainwindow
