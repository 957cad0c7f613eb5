#include "peers/PeerHttpServer.h"

#include "peers/RequestHead.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace tandrel::peers {

namespace {

constexpr qsizetype kMaxHeadBytes = 64 * 1024;

const char* reasonPhrase(int status)
{
    switch (status) {
    case 400: return "Bad Request";
    case 413: return "Content Too Large";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    default: return "Refused";
    }
}

// A request whose head is read and whose body is still coming.
struct PendingRequest {
    PeerRequest request;
    std::size_t length = 0;
};

} // namespace

std::string PeerRequest::path() const
{
    return target.substr(0, target.find('?'));
}

std::string PeerRequest::query() const
{
    const auto mark = target.find('?');
    return mark == std::string::npos ? std::string() : target.substr(mark + 1);
}

std::optional<std::string> PeerRequest::header(std::string_view name) const
{
    return headerValue(headers, name);
}

void refuseRequest(QTcpSocket* socket, int status, const std::string& why)
{
    // What follows the refused head, even a whole request, is never read as one: it is dropped,
    // and so is whatever still comes until the connection ends.
    QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    socket->readAll();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
    socket->write("HTTP/1.1 " + QByteArray::number(status) + " " + reasonPhrase(status)
                  + "\r\nContent-Type: text/plain\r\nContent-Length: "
                  + QByteArray::number(static_cast<qsizetype>(why.size())) + "\r\nConnection: close\r\n\r\n"
                  + QByteArray::fromStdString(why));
    socket->disconnectFromHost();
}

void readRequests(QTcpSocket* socket, std::size_t bodyBound, RequestHandler handler, UpgradeHandler upgrade)
{
    auto pending = std::make_shared<std::optional<PendingRequest>>();
    // One step reads one request's head, or its body; false when nothing more can be read now.
    auto step = [socket, bodyBound, handler = std::move(handler), upgrade = std::move(upgrade), pending] {
        if (socket->state() != QAbstractSocket::ConnectedState)
            return false;
        if (!*pending) {
            const QByteArray buffered = socket->peek(std::min<qint64>(socket->bytesAvailable(), kMaxHeadBytes + 4));
            const qsizetype headEnd = buffered.indexOf("\r\n\r\n");
            if (headEnd < 0) {
                if (buffered.size() > kMaxHeadBytes)
                    refuseRequest(socket, 431, "the head is past " + std::to_string(kMaxHeadBytes) + " bytes");
                return false;
            }
            RequestHead head = readRequestHead(std::string_view(buffered.constData(), headEnd));
            if (!head.fault.empty()) {
                refuseRequest(socket, 400, head.fault);
                return false;
            }
            // Only a length frames a body here; a coding would leave its end to a guess.
            if (head.header("Transfer-Encoding")) {
                refuseRequest(socket, 501, "a body in a transfer coding is not read");
                return false;
            }
            if (head.contentLength > bodyBound) {
                refuseRequest(socket, 413, "a body past " + std::to_string(bodyBound) + " bytes");
                return false;
            }
            if (upgrade && head.method == "GET" && head.header("Upgrade")) {
                QObject::disconnect(socket, nullptr, socket, nullptr);
                socket->setParent(nullptr);
                upgrade(socket);
                return false;
            }
            socket->skip(headEnd + 4);
            *pending = PendingRequest{
                PeerRequest{std::move(head.method), std::move(head.target), std::move(head.headers), {}},
                head.contentLength};
        }
        auto& waiting = **pending;
        if (static_cast<std::size_t>(socket->bytesAvailable()) < waiting.length)
            return false;
        PeerRequest request = std::move(waiting.request);
        request.body = socket->read(static_cast<qint64>(waiting.length)).toStdString();
        pending->reset();
        const QPointer<QTcpSocket> alive(socket);
        handler(request, socket);
        return alive && alive->state() == QAbstractSocket::ConnectedState;
    };
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [step = std::move(step)] {
        while (step()) {
        }
    });
}

PeerHttpServer::PeerHttpServer(const char* peer, std::uint16_t port, std::size_t bodyBound, RequestHandler handler)
    : m_bodyBound(bodyBound), m_handler(std::move(handler))
{
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            readRequests(socket, m_bodyBound, m_handler, m_upgrade);
        }
    });
    if (!m_server.listen(QHostAddress::LocalHost, port))
        throw std::runtime_error(std::string(peer) + " cannot listen on 127.0.0.1:" + std::to_string(port) + ": "
                                 + m_server.errorString().toStdString());
}

PeerHttpServer::~PeerHttpServer()
{
    // The connections go with the listening server; none may call back into a peer going away.
    for (QTcpSocket* socket : m_server.findChildren<QTcpSocket*>()) {
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        socket->abort();
    }
}

void PeerHttpServer::onUpgrade(UpgradeHandler upgrade)
{
    m_upgrade = std::move(upgrade);
}

std::uint16_t PeerHttpServer::port() const
{
    return m_server.serverPort();
}

} // namespace tandrel::peers
