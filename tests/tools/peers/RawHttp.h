#pragma once

// Requests written byte for byte to a peer on 127.0.0.1, for what no HTTP client would send, and
// the answers read as they came.

#include "support/TestSupport.h"

#include <QTcpSocket>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tandrel::test {

struct RawAnswer {
    int status = 0;
    std::string head;
    std::string body;
};

// Connects `socket` to the peer and writes `bytes` as they are; false when it did not connect.
inline bool connectAndSend(QTcpSocket& socket, std::uint16_t port, const std::string& bytes)
{
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }))
        return false;
    socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return true;
}

// The first answer whole at the start of `received`: its head, then as much body as its
// Content-Length gives (or, without one, up to the close); a 101 ends at its head. With how many
// bytes it took; nothing while it is not whole.
inline std::optional<std::pair<RawAnswer, qsizetype>> wholeAnswer(const QByteArray& received, bool closed)
{
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    qsizetype end = headEnd + 4;
    if (!received.startsWith("HTTP/1.1 101 ")) {
        std::optional<qsizetype> length;
        for (const QByteArray& line : received.left(headEnd).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.toLower().startsWith("content-length:"))
                length = trimmed.mid(15).trimmed().toLongLong();
        }
        if (!length && !closed)
            return std::nullopt;
        end = length ? end + *length : received.size();
        if (end > received.size())
            return std::nullopt;
    }
    RawAnswer answer;
    answer.head = received.left(headEnd).toStdString();
    answer.body = received.mid(headEnd + 4, end - headEnd - 4).toStdString();
    answer.status = received.split(' ').value(1).toInt();
    return std::make_pair(std::move(answer), end);
}

// The answers whole in `received`, one after another.
inline std::vector<RawAnswer> wholeAnswers(QByteArray received, bool closed)
{
    std::vector<RawAnswer> answers;
    while (auto answer = wholeAnswer(received, closed)) {
        answers.push_back(std::move(answer->first));
        received.remove(0, answer->second);
    }
    return answers;
}

// Reads on `socket` until `count` whole answers came or the peer closed it, and gives back all
// that came.
inline QByteArray readAnswers(QTcpSocket& socket, std::size_t count)
{
    QByteArray received;
    waitUntil([&] {
        received += socket.readAll();
        const bool closed = socket.state() == QAbstractSocket::UnconnectedState;
        return closed || wholeAnswers(received, closed).size() >= count;
    }, std::chrono::seconds(10));
    return received + socket.readAll();
}

// Sends `request` as written on a new connection and reads one answer (wholeAnswer). Nothing when
// no whole answer came.
inline std::optional<RawAnswer> rawExchange(std::uint16_t port, const std::string& request)
{
    QTcpSocket socket;
    if (!connectAndSend(socket, port, request))
        return std::nullopt;
    const QByteArray received = readAnswers(socket, 1);
    auto answer = wholeAnswer(received, socket.state() == QAbstractSocket::UnconnectedState);
    if (!answer)
        return std::nullopt;
    return std::move(answer->first);
}

// Sends `bytes` as written on a new connection and gives back all that came until the peer closed
// it; nothing when it stayed open.
inline std::optional<std::string> rawUntilClosed(std::uint16_t port, const std::string& bytes)
{
    QTcpSocket socket;
    if (!connectAndSend(socket, port, bytes))
        return std::nullopt;
    QByteArray received;
    const bool closed = waitUntil([&] {
        received += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    }, std::chrono::seconds(10));
    received += socket.readAll();
    if (!closed)
        return std::nullopt;
    return received.toStdString();
}

// `request` as a client of another HTTP version sends it ("HTTP/1.0"), with `connection` as its
// Connection header when one is given.
inline std::string asSentBy(const std::string& request, const std::string& version, const std::string& connection)
{
    const std::size_t lineEnd = request.find("\r\n");
    const std::size_t versionAt = request.rfind(' ', lineEnd) + 1;
    return request.substr(0, versionAt) + version + "\r\n"
           + (connection.empty() ? std::string() : "Connection: " + connection + "\r\n") + request.substr(lineEnd + 2);
}

// `request` with each line of its head ending in a bare LF.
inline std::string withBareLineFeeds(const std::string& request)
{
    const std::size_t headEnd = request.find("\r\n\r\n") + 4;
    QByteArray head = QByteArray::fromStdString(request.substr(0, headEnd));
    return head.replace("\r\n", "\n").toStdString() + request.substr(headEnd);
}

// The ways a client asks for the connection to end after the answer.
struct ClosingCase {
    const char* name;
    std::string version;
    std::string connection; // the Connection header; none when empty
};

inline const std::vector<ClosingCase>& closingCases()
{
    static const std::vector<ClosingCase> cases = {
        {"Connection: close", "HTTP/1.1", "close"},
        {"close among other options", "HTTP/1.1", "keep-alive, Close"},
        {"HTTP/1.0", "HTTP/1.0", ""},
        // A 1.0 client's keep-alive is not taken up: the answer says the connection closes.
        {"HTTP/1.0 asking to keep it", "HTTP/1.0", "keep-alive"},
    };
    return cases;
}

} // namespace tandrel::test
