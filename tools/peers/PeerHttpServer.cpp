#include "peers/PeerHttpServer.h"

#include "peers/RequestHead.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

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
    std::size_t headBytes = 0; // with its blank line
    std::size_t length = 0;
    bool keepsConnection = true;
};

// Ends the connection once what is written has gone out; whatever still arrives is dropped
// unread, so the kernel has no unread bytes that would turn the close into a reset.
void endConnection(QTcpSocket* socket)
{
    QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    socket->readAll();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
    socket->disconnectFromHost();
}

} // namespace

// One connection's requests, read one after another: the next is read only once the answer to the
// one before is complete and written out, so that answers never overtake or splice into each
// other.
//
// Until then the request stays in the socket's buffer, and the buffer is bounded to what it holds,
// so that nothing more is read from the connection: the end of a client that closed its writing
// side would be read as the end of the connection, and the socket would close with the answer
// unwritten.
struct PeerConnection : std::enable_shared_from_this<PeerConnection> {
    QPointer<QTcpSocket> socket;
    std::size_t bodyBound = 0;
    RequestHandler handler;
    UpgradeHandler upgrade;
    std::optional<PendingRequest> pending;
    std::uint64_t handedOn = 0; // requests given to the handler; the last is the one answered
    bool answering = false;     // its answer is not complete yet
    bool lastAnswer = false;    // the connection ends after it
    bool toHead = false;        // it answers HEAD: no body bytes go out
    bool headWritten = false;
    qint64 held = 0;            // its request's bytes, buffered until its answer is written out
    bool reading = false;       // within read(): an answer completed meanwhile does not read again

    bool open() const { return socket && socket->state() == QAbstractSocket::ConnectedState; }

    void read()
    {
        if (reading)
            return;
        // A refusal drops the slot that holds this connection.
        const auto keep = shared_from_this();
        reading = true;
        while (held == 0 && step()) {
        }
        reading = false;
    }

    void complete()
    {
        answering = false;
        if (!socket)
            return;
        if (lastAnswer)
            endConnection(socket);
        else
            release();
    }

    // Once the answer is written out, its request leaves the buffer and the next is read.
    void release()
    {
        if (!open() || answering || held == 0 || socket->bytesToWrite() > 0)
            return;
        socket->skip(std::exchange(held, 0));
        socket->setReadBufferSize(0);
        read();
    }

    // Reads one request's head, or its body, and hands the request on once it is whole; false
    // when nothing more can be read now.
    bool step()
    {
        if (!open())
            return false;
        if (!pending) {
            const QByteArray buffered = socket->peek(std::min<qint64>(socket->bytesAvailable(), kMaxHeadBytes + 4));
            const auto headEnd = findHeadEnd(std::string_view(buffered.constData(), buffered.size()));
            if (!headEnd) {
                if (buffered.size() > kMaxHeadBytes)
                    refuseRequest(socket, 431, "the head is past " + std::to_string(kMaxHeadBytes) + " bytes");
                return false;
            }
            RequestHead head = readRequestHead(std::string_view(buffered.constData(), headEnd->length));
            const bool headRequest = head.method == "HEAD";
            if (!head.fault.empty()) {
                refuseRequest(socket, 400, head.fault, headRequest);
                return false;
            }
            // Only a length frames a body here; a coding would leave its end to a guess.
            if (head.header("Transfer-Encoding")) {
                refuseRequest(socket, 501, "a body in a transfer coding is not read", headRequest);
                return false;
            }
            if (head.contentLength > bodyBound) {
                refuseRequest(socket, 413, "a body past " + std::to_string(bodyBound) + " bytes", headRequest);
                return false;
            }
            if (upgrade && head.method == "GET" && head.header("Upgrade")) {
                // The handshake is read again by a WebSocket server, which takes CRLF alone.
                if (headEnd->bareLineFeeds) {
                    refuseRequest(socket, 400, "a handshake's lines end in CRLF");
                    return false;
                }
                QTcpSocket* taken = socket;
                QObject::disconnect(taken, nullptr, taken, nullptr);
                taken->setParent(nullptr);
                socket = nullptr;
                upgrade(taken);
                return false;
            }
            const bool keeps = head.keepsConnection();
            pending = PendingRequest{PeerRequest{std::move(head.method), std::move(head.target),
                                                 std::move(head.version), std::move(head.headers), {}},
                                     headEnd->taken, head.contentLength, keeps};
        }
        const auto whole = static_cast<qint64>(pending->headBytes + pending->length);
        if (socket->bytesAvailable() < whole)
            return false;
        PeerRequest request = std::move(pending->request);
        const QByteArray bytes = socket->peek(whole);
        request.body.assign(bytes.constData() + pending->headBytes, pending->length);
        lastAnswer = !pending->keepsConnection;
        pending.reset();
        answering = true;
        toHead = request.method == "HEAD";
        headWritten = false;
        held = whole;
        socket->setReadBufferSize(std::max<qint64>(socket->bytesAvailable(), 1));
        const PeerResponder responder(shared_from_this(), ++handedOn);
        handler(request, responder);
        return open();
    }
};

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

PeerResponder::PeerResponder(std::shared_ptr<PeerConnection> connection, std::uint64_t request)
    : m_connection(std::move(connection)), m_request(request)
{
}

PeerConnection* PeerResponder::answering() const
{
    PeerConnection* connection = m_connection.get();
    if (!connection || !connection->answering || connection->handedOn != m_request || !connection->open())
        return nullptr;
    return connection;
}

void PeerResponder::closeAfterAnswer() const
{
    if (PeerConnection* connection = answering(); connection && !connection->headWritten)
        connection->lastAnswer = true;
}

void PeerResponder::writeHead(const QByteArray& head) const
{
    PeerConnection* connection = answering();
    if (!connection || connection->headWritten)
        return;
    connection->headWritten = true;
    connection->socket->write(head + (connection->lastAnswer ? "Connection: close\r\n\r\n" : "\r\n"));
}

void PeerResponder::write(const QByteArray& bytes) const
{
    if (PeerConnection* connection = answering(); connection && !connection->toHead)
        connection->socket->write(bytes);
}

void PeerResponder::complete() const
{
    if (PeerConnection* connection = answering())
        connection->complete();
}

void PeerResponder::answer(const QByteArray& head, const QByteArray& body) const
{
    writeHead(head);
    write(body);
    complete();
}

void PeerResponder::drop() const
{
    if (QTcpSocket* connection = socket())
        connection->abort();
}

void PeerResponder::refuse(int status, const std::string& why) const
{
    if (PeerConnection* connection = answering())
        refuseRequest(connection->socket, status, why, connection->toHead);
}

QTcpSocket* PeerResponder::socket() const
{
    return m_connection ? m_connection->socket.data() : nullptr;
}

void refuseRequest(QTcpSocket* socket, int status, const std::string& why, bool toHead)
{
    // What follows the refused head, even a whole request, is never read as one: it is dropped,
    // and so is whatever still comes until the connection ends.
    socket->write("HTTP/1.1 " + QByteArray::number(status) + " " + reasonPhrase(status)
                  + "\r\nContent-Type: text/plain\r\nContent-Length: "
                  + QByteArray::number(static_cast<qsizetype>(why.size())) + "\r\nConnection: close\r\n\r\n"
                  + (toHead ? QByteArray() : QByteArray::fromStdString(why)));
    endConnection(socket);
}

void readRequests(QTcpSocket* socket, std::size_t bodyBound, RequestHandler handler, UpgradeHandler upgrade)
{
    auto connection = std::make_shared<PeerConnection>();
    connection->socket = socket;
    connection->bodyBound = bodyBound;
    connection->handler = std::move(handler);
    connection->upgrade = std::move(upgrade);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [connection] { connection->read(); });
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [connection] { connection->release(); });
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
