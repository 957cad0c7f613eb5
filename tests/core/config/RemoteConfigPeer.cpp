#include "RemoteConfigPeer.h"

#include <QHttpServerResponse>

#include <stdexcept>

namespace tandrel::test {

RemoteConfigPeer::RemoteConfigPeer()
{
    // Every request is counted, including ones for unknown names, which get a 404 with no body.
    server_.route("/<arg>", [this](const QString& name) {
        ++requests_;
        const auto it = documents_.find(name);
        if (it == documents_.end())
            return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
        return QHttpServerResponse("application/json", it->second.body,
                                   static_cast<QHttpServerResponder::StatusCode>(it->second.status));
    });
    // Port 0 lets the system choose a free port. listen returns 0 on error, and that is turned
    // into an exception.
    port_ = server_.listen(QHostAddress(QHostAddress::LocalHost), 0);
    if (port_ == 0)
        throw std::runtime_error("test peer cannot listen on 127.0.0.1");
}

void RemoteConfigPeer::serve(const std::string& path, int status, const std::string& body)
{
    // Serving the same path again replaces its document.
    documents_[QString::fromStdString(path)] = {status, QByteArray::fromStdString(body)};
}

std::string RemoteConfigPeer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

SilentPeer::SilentPeer()
{
    // Accepted sockets are held so they stay open. Nothing is ever read or written on them, so
    // clients wait until their own timeout.
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
        while (auto* socket = server_.nextPendingConnection())
            connections_.emplace_back(socket);
    });
    if (!server_.listen(QHostAddress(QHostAddress::LocalHost), 0))
        throw std::runtime_error("silent peer cannot listen on 127.0.0.1");
}

std::string SilentPeer::url() const
{
    return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/";
}

std::string unreachableUrl()
{
    // A free port is bound briefly and then released, so the returned address points at a port
    // with nothing listening.
    QTcpServer probe;
    if (!probe.listen(QHostAddress(QHostAddress::LocalHost), 0))
        throw std::runtime_error("cannot find a free port on 127.0.0.1");
    const auto port = probe.serverPort();
    probe.close();
    return "http://127.0.0.1:" + std::to_string(port) + "/";
}

} // namespace tandrel::test
