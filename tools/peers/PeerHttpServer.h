#pragma once

#include <QByteArray>
#include <QTcpServer>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QTcpSocket;

namespace tandrel::peers {

// The largest body each peer reads, in one place. Each is far past the largest body the program
// and the tests send that peer, and near what its service takes.
namespace bodyBound {
inline constexpr std::size_t kMiB = 1024 * 1024;
// The client's own bound on an answer; its largest request (a command with the session's state)
// is far smaller.
inline constexpr std::size_t backend = 16 * kMiB;
// An envelope holds one event made from a crash file of at most 1 MiB, escaped as JSON.
inline constexpr std::size_t crashReports = 20 * kMiB;
// A collector's usual bound on one export.
inline constexpr std::size_t traces = 20 * kMiB;
// Past the service's own 130 kB, so an oversized batch is still read and named.
inline constexpr std::size_t analytics = 1 * kMiB;
// An SDP offer is a few kB; a WebSocket upgrade has no body.
inline constexpr std::size_t realtime = 1 * kMiB;
// The account service's requests are small.
inline constexpr std::size_t accounts = 1 * kMiB;
} // namespace bodyBound

// One request as it came, read by the server below.
struct PeerRequest {
    std::string method;
    std::string target; // path and query as sent
    std::string version; // "HTTP/1.1"
    std::vector<std::pair<std::string, std::string>> headers; // as sent, repeats kept
    std::string body;

    std::string path() const;  // the target before any "?", percent-encoding kept
    std::string query() const; // after the "?", as sent; empty when none
    std::optional<std::string> header(std::string_view name) const; // the first, any case
};

struct PeerConnection;

// The answer to one request, written at once or later, or never. A connection's answers go out in
// the order of its requests: its next request is read only once this answer is complete and
// written out. A copy answers the same request; once the answer is complete or the connection has
// gone, each call does nothing. The answer to HEAD is its head alone: the body bytes written for
// it, as for GET, are not sent (RFC 9110 §9.3.2).
class PeerResponder {
public:
    // Makes this answer the connection's last: its head says "Connection: close", and the
    // connection ends once it is written. Before writeHead. The server makes it so itself when the
    // request asks for it.
    void closeAfterAnswer() const;
    // The status line and the header lines, each ending in CRLF; the blank line is added here.
    void writeHead(const QByteArray& head) const;
    // Bytes of the body (for a relay, of an answer written whole by another server).
    void write(const QByteArray& bytes) const;
    // The answer is whole: the connection's next request is read, or the connection ends after
    // its last answer.
    void complete() const;
    // writeHead, write and complete.
    void answer(const QByteArray& head, const QByteArray& body) const;
    // Ends the connection without an answer, as a server that went away.
    void drop() const;
    // Refuses the request as the server refuses one it cannot read (refuseRequest).
    void refuse(int status, const std::string& why) const;
    // The connection; null once it has gone.
    QTcpSocket* socket() const;

private:
    friend struct PeerConnection;
    PeerResponder(std::shared_ptr<PeerConnection> connection, std::uint64_t request);
    // The connection while this request is the one being answered on it, else null.
    PeerConnection* answering() const;

    std::shared_ptr<PeerConnection> m_connection;
    std::uint64_t m_request = 0;
};

// Answers the request, at once or later, or never.
using RequestHandler = std::function<void(const PeerRequest&, const PeerResponder&)>;
// Takes over a connection whose upgrade request is still unread on it.
using UpgradeHandler = std::function<void(QTcpSocket*)>;

// Writes an answer of one status whose body says why (its head alone for HEAD), and ends the
// connection: what is buffered is dropped, and nothing more that arrives on it is read.
void refuseRequest(QTcpSocket* socket, int status, const std::string& why, bool toHead = false);

// Reads the requests that come on a connection one after another, as the server below does, and
// gives each to `handler` once the answer to the one before is complete and written out; a GET
// with an Upgrade header goes to `upgrade` instead, when there is one. For a peer that accepts its
// connections itself.
void readRequests(QTcpSocket* socket, std::size_t bodyBound, RequestHandler handler, UpgradeHandler upgrade = {});

// The HTTP/1.1 server of the test peers on 127.0.0.1. It reads each request's head strictly
// (RequestHead.h) and refuses, as a server must, what it cannot read: a head that does not read
// or a Content-Length that is no number, negative, past 2^63 - 1 or given twice is answered 400,
// a declared body past the peer's bound 413, a head past 64 KiB 431, a transfer coding 501, at
// once, on every method; the connection then ends. A WebSocket upgrade is screened the same way
// before it is handed on. Answers go out in the order of the requests (PeerResponder), and a
// request that asks to close the connection, or an HTTP/1.0 one, has it closed after its answer.
// A client that closes its writing side after its requests still gets their answers, late ones
// too, and then the connection ends. The sockets stay the server's and go when their connections
// end.
class PeerHttpServer {
public:
    // Port 0 picks a free one. Throws std::runtime_error, naming `peer`, when it cannot listen.
    PeerHttpServer(const char* peer, std::uint16_t port, std::size_t bodyBound, RequestHandler handler);
    ~PeerHttpServer();

    PeerHttpServer(const PeerHttpServer&) = delete;
    PeerHttpServer& operator=(const PeerHttpServer&) = delete;

    // A GET with an Upgrade header goes here once its head reads, instead of to the handler.
    void onUpgrade(UpgradeHandler upgrade);

    std::uint16_t port() const;

private:
    QTcpServer m_server;
    std::size_t m_bodyBound;
    RequestHandler m_handler;
    UpgradeHandler m_upgrade;
};

} // namespace tandrel::peers
