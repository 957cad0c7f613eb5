#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdint>
#include <string>
#include <vector>

namespace tandrel::authemulator {

// A loopback relay in front of the account service (or its emulator) that tests switch between
// passing, refusing connections, holding them unanswered and answering every request itself with
// a fixed reply (throttling, a proxy's page). Listens on 127.0.0.1 on a free port. Passing, it
// takes one request a connection and gives the client the upstream's answer as the client can
// read it: a chunked body goes to a client of HTTP/1.0 decoded, with its length.
class AccountRelay : public QObject {
public:
    enum class Mode { pass, refuse, hang, answer };

    // Relays to 127.0.0.1:targetPort.
    explicit AccountRelay(std::uint16_t targetPort);
    ~AccountRelay() override;

    std::uint16_t port() const { return port_; }
    // "127.0.0.1:<port>"
    std::string hostAndPort() const;

    void pass();
    // New connections are refused (the port stays ours: nobody else can take it meanwhile).
    void refuse();
    // Connections are accepted and never answered.
    void hang();
    // Every request gets this reply: "429 Too Many Requests", a content type and a body.
    void answer(std::string statusLine, std::string contentType, std::string body);

    Mode mode() const { return mode_; }
    // Requests that reached the relay while it did not pass them, and ones it passed.
    int heldOrAnswered() const { return heldOrAnswered_; }
    int passed() const { return passed_; }

private:
    void onConnection();
    void passWhenComplete(QTcpSocket* client);
    void answerWhenComplete(QTcpSocket* client);

    QTcpServer server_;
    std::uint16_t port_ = 0;
    std::uint16_t targetPort_ = 0;
    Mode mode_ = Mode::pass;
    QByteArray replyHead_; // without its blank line
    QByteArray replyBody_;
    int heldOrAnswered_ = 0;
    int passed_ = 0;
    std::vector<QPointer<QTcpSocket>> open_;
};

} // namespace tandrel::authemulator
