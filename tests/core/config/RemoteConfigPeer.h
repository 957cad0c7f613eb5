#pragma once

#include <QHttpServer>
#include <QTcpServer>
#include <QTcpSocket>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tandrel::test {

// Serves remote configuration documents on 127.0.0.1 at a free port: each path answers with the
// status and body it was given; unknown paths answer 404.
class RemoteConfigPeer {
public:
    RemoteConfigPeer();

    void serve(const std::string& path, int status, const std::string& body);
    std::string url(const std::string& path) const;
    int requestCount() const { return requests_; }

private:
    struct Document {
        int status = 200;
        QByteArray body;
    };
    QHttpServer server_;
    quint16 port_ = 0;
    std::map<QString, Document> documents_;
    int requests_ = 0;
};

// Accepts connections on 127.0.0.1 and never answers.
class SilentPeer {
public:
    SilentPeer();
    std::string url() const;

private:
    QTcpServer server_;
    std::vector<std::unique_ptr<QTcpSocket>> connections_;
};

// A 127.0.0.1 address where nothing listens.
std::string unreachableUrl();

} // namespace tandrel::test
