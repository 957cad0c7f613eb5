#include "AccountRelay.h"

#include "peers/PeerHttpServer.h"

#include <QHostAddress>

#include <stdexcept>
#include <string>

namespace tandrel::authemulator {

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
    replyHead_ = QByteArray::fromStdString("HTTP/1.1 " + statusLine + "\r\nContent-Type: " + contentType
                                           + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n");
    replyBody_ = QByteArray::fromStdString(body);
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
    // One request per connection, so that a kept-alive connection never carries a later request
    // past a mode switched meanwhile: the upstream is asked to close after its answer, and the
    // client's connection ends with it. A later request on it is never read.
    const std::uint16_t target = targetPort_;
    peers::readRequests(client, peers::bodyBound::accounts, [target](const peers::PeerRequest& request,
                                                                     const peers::PeerResponder& responder) {
        responder.closeAfterAnswer();
        QByteArray forwarded = QByteArray::fromStdString(request.method + " " + request.target + " HTTP/1.1\r\n");
        for (const auto& [name, value] : request.headers)
            if (QByteArray::fromStdString(name).toLower() != "connection")
                forwarded += QByteArray::fromStdString(name + ": " + value + "\r\n");
        forwarded += "Connection: close\r\n\r\n" + QByteArray::fromStdString(request.body);
        QTcpSocket* client = responder.socket();
        auto* upstream = new QTcpSocket(client);
        connect(upstream, &QTcpSocket::connected, client, [upstream, forwarded] { upstream->write(forwarded); });
        // The upstream's answer goes on as it comes, its head too.
        connect(upstream, &QTcpSocket::readyRead, client,
                [responder, upstream] { responder.write(upstream->readAll()); });
        connect(upstream, &QTcpSocket::disconnected, client, [responder, upstream] {
            responder.write(upstream->readAll());
            responder.complete();
        });
        connect(upstream, &QTcpSocket::errorOccurred, client,
                [responder, upstream](QAbstractSocket::SocketError error) {
                    if (error != QAbstractSocket::RemoteHostClosedError)
                        responder.drop();
                    else
                        responder.write(upstream->readAll());
                });
        upstream->connectToHost(QHostAddress::LocalHost, target);
    });
}

void AccountRelay::answerWhenComplete(QTcpSocket* client)
{
    // The reply goes out once the whole request is in, as a server's would, and ends the connection.
    const QByteArray head = replyHead_;
    const QByteArray body = replyBody_;
    peers::readRequests(client, peers::bodyBound::accounts,
                        [head, body](const peers::PeerRequest&, const peers::PeerResponder& responder) {
                            responder.closeAfterAnswer();
                            responder.answer(head, body);
                        });
}

} // namespace tandrel::authemulator
