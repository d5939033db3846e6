/*
 * Sends one GET at a time and discards the answer. A new request first aborts the running one, and
 * the finished handler frees each reply, whether it ended by itself or was aborted.
 */
#include "platform/net/HttpGet.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace platform::net {

QtHttpGet::QtHttpGet() : manager_(std::make_unique<QNetworkAccessManager>()) {
    manager_->setCache(nullptr);
}

QtHttpGet::~QtHttpGet() {
    stop();
}

void QtHttpGet::get(const QUrl& url) {
    stop();
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    QNetworkReply* reply = manager_->get(request);
    reply_ = reply;
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
        if (reply_ == reply)
            reply_ = nullptr;
        reply->deleteLater();
    });
}

bool QtHttpGet::busy() const {
    return reply_ != nullptr && reply_->isRunning();
}

void QtHttpGet::stop() {
    if (!reply_)
        return;
    QNetworkReply* reply = reply_;
    // Cleared before the abort, which emits finished before returning: the handler then finds no
    // match and leaves reply_ alone.
    reply_ = nullptr;
    reply->abort(); // finishes the reply, which then frees itself
}

} // namespace platform::net
