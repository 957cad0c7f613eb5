#include "AccountRelay.h"

#include "peers/RequestHead.h"

#include <QHostAddress>

#include <optional>
#include <stdexcept>
#include <string>

namespace tandrel::authemulator {

namespace {

// The account service's requests are small; a larger declared body is refused, not awaited.
constexpr std::size_t maxRequestBytes = 1 << 20;

// The whole request's length once its head is in; nothing while it is incomplete. A head that
// does not read (a length that is no number, negative, past 64 bits or given twice) sets `fault`.
std::optional<qsizetype> requestLength(const QByteArray& bytes, std::string& fault)
{
    const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    const peers::RequestHead head = peers::readRequestHead(std::string_view(bytes.constData(), headEnd));
    if (head.fault.empty() && head.contentLength > maxRequestBytes)
        fault = "a body past " + std::to_string(maxRequestBytes) + " bytes";
    else
        fault = head.fault;
    if (!fault.empty())
        return std::nullopt;
    return headEnd + 4 + static_cast<qsizetype>(head.contentLength);
}

// Refuses a request the relay cannot read, as the service would, and ends the connection.
void refuseUnreadable(QTcpSocket* client, const std::string& fault)
{
    const std::string body = "{\"error\":{\"code\":400,\"message\":\"" + fault + "\"}}";
    client->write(QByteArray::fromStdString("HTTP/1.1 400 Bad Request\r\nContent-Type: application/json\r\nContent-Length: "
                                            + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body));
    client->disconnectFromHost();
}

} // namespace

AccountRelay::AccountRelay(std::uint16_t targetPort) : targetPort_(targetPort)
{
    if (!server_.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("no free port on 127.0.0.1 for the account relay");
    port_ = static_cast<std::uint16_t>(server_.serverPort());
    connect(&server_, &QTcpServer::newConnection, this, &AccountRelay::onConnection);
}

AccountRelay::~AccountRelay()
{
    for (const QPointer<QTcpSocket>& socket : open_)
        if (socket)
            socket->abort();
}

std::string AccountRelay::hostAndPort() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

void AccountRelay::pass()
{
    mode_ = Mode::pass;
}

void AccountRelay::refuse()
{
    mode_ = Mode::refuse;
}

void AccountRelay::hang()
{
    mode_ = Mode::hang;
}

void AccountRelay::answer(std::string statusLine, std::string contentType, std::string body)
{
    mode_ = Mode::answer;
    reply_ = QByteArray::fromStdString("HTTP/1.1 " + statusLine + "\r\nContent-Type: " + contentType
                                       + "\r\nContent-Length: " + std::to_string(body.size())
                                       + "\r\nConnection: close\r\n\r\n" + body);
}

void AccountRelay::onConnection()
{
    while (QTcpSocket* client = server_.nextPendingConnection()) {
        client->setParent(this);
        open_.emplace_back(client);
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        switch (mode_) {
        case Mode::refuse:
            // Closed before a byte is read: to the client, the connection was refused or reset.
            ++heldOrAnswered_;
            client->abort();
            client->deleteLater();
            break;
        case Mode::hang:
            ++heldOrAnswered_;
            break;
        case Mode::answer:
            ++heldOrAnswered_;
            answerWhenComplete(client);
            break;
        case Mode::pass:
            ++passed_;
            passWhenComplete(client);
            break;
        }
    }
}

void AccountRelay::passWhenComplete(QTcpSocket* client)
{
    // One request per connection: the relay asks for "Connection: close", so a kept-alive
    // connection never carries a later request past a mode switched meanwhile.
    auto received = std::make_shared<QByteArray>();
    const std::uint16_t target = targetPort_;
    connect(client, &QTcpSocket::readyRead, client, [client, received, target] {
        received->append(client->readAll());
        if (client->property("relayed").toBool())
            return;
        std::string fault;
        const auto whole = requestLength(*received, fault);
        if (!fault.empty()) {
            client->setProperty("relayed", true);
            return refuseUnreadable(client, fault);
        }
        if (!whole || received->size() < *whole)
            return;
        const qsizetype length = *whole;
        client->setProperty("relayed", true);
        const qsizetype headEnd = received->indexOf("\r\n\r\n");
        QByteArray head;
        for (const QByteArray& line : received->left(headEnd).split('\n'))
            if (!line.trimmed().toLower().startsWith("connection:"))
                head += line.trimmed() + "\r\n";
        const QByteArray request = head + "Connection: close\r\n\r\n" + received->mid(headEnd + 4, length - headEnd - 4);
        auto* upstream = new QTcpSocket(client);
        connect(upstream, &QTcpSocket::connected, client, [upstream, request] { upstream->write(request); });
        connect(upstream, &QTcpSocket::readyRead, client, [client, upstream] { client->write(upstream->readAll()); });
        connect(upstream, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
        connect(upstream, &QTcpSocket::errorOccurred, client, [client, upstream](QAbstractSocket::SocketError error) {
            if (error != QAbstractSocket::RemoteHostClosedError)
                client->abort();
            else
                client->write(upstream->readAll());
        });
        upstream->connectToHost(QHostAddress::LocalHost, target);
    });
}

void AccountRelay::answerWhenComplete(QTcpSocket* client)
{
    // The reply goes out once the whole request is in, as a server's would.
    auto received = std::make_shared<QByteArray>();
    const QByteArray reply = reply_;
    connect(client, &QTcpSocket::readyRead, client, [client, received, reply] {
        received->append(client->readAll());
        std::string fault;
        const auto whole = requestLength(*received, fault);
        if (!fault.empty()) {
            QObject::disconnect(client, &QTcpSocket::readyRead, client, nullptr);
            refuseUnreadable(client, fault);
        } else if (whole && received->size() >= *whole) {
            QObject::disconnect(client, &QTcpSocket::readyRead, client, nullptr);
            client->write(reply);
            client->disconnectFromHost();
        }
    });
}

} // namespace tandrel::authemulator
