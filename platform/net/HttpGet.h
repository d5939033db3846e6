#pragma once

#include <QUrl>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace platform::net {

// A GET whose reply nobody reads: nothing is taken from or left in a cache, and a new request
// stops the one still running.
class HttpGet {
public:
    virtual ~HttpGet() = default;
    virtual void get(const QUrl& url) = 0;
    virtual bool busy() const = 0;
    virtual void stop() = 0;
};

class QtHttpGet : public HttpGet {
public:
    QtHttpGet();
    ~QtHttpGet() override;
    QtHttpGet(const QtHttpGet&) = delete;
    QtHttpGet& operator=(const QtHttpGet&) = delete;

    void get(const QUrl& url) override;
    bool busy() const override;
    void stop() override;

private:
    std::unique_ptr<QNetworkAccessManager> manager_;
    QNetworkReply* reply_ = nullptr;
};

} // namespace platform::net
