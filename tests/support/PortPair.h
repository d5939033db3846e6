#pragma once

#include <QHostAddress>
#include <QTcpServer>

namespace testsupport {

// A loopback port that is free together with the one above it, as the viewer link's video and
// audio ports are; 0 when none was found.
inline quint16 freePortPair() {
    for (int attempt = 0; attempt < 50; ++attempt) {
        QTcpServer video, audio;
        if (video.listen(QHostAddress::LocalHost, 0) && video.serverPort() < 65535 &&
            audio.listen(QHostAddress::LocalHost, video.serverPort() + 1))
            return video.serverPort();
    }
    return 0;
}

} // namespace testsupport
