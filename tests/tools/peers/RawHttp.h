#pragma once

// Requests written byte for byte to a peer on 127.0.0.1, for what no HTTP client would send, and
// the answers read as they came.

#include "support/TestSupport.h"

#include <QTcpSocket>

#include <sys/socket.h>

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

// Closes the writing side of `socket` once what was written has gone out, as `nc -N` does after
// its input; the socket still reads.
inline void closeWriting(QTcpSocket& socket)
{
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(10000)) {
    }
    ::shutdown(static_cast<int>(socket.socketDescriptor()), SHUT_WR);
}

// The first answer whole at the start of `received`: its head, then as much body as its
// Content-Length gives (or, without one, up to the close); a 101, or an answer to HEAD, ends at
// its head. With how many bytes it took; nothing while it is not whole.
inline std::optional<std::pair<RawAnswer, qsizetype>> wholeAnswer(const QByteArray& received, bool closed,
                                                                  bool toHead = false)
{
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    qsizetype end = headEnd + 4;
    if (!toHead && !received.startsWith("HTTP/1.1 101 ")) {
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

// The answers whole in `received`, one after another, the first `heads` of them to HEAD requests;
// what follows the last of them goes to `rest` when it is given.
inline std::vector<RawAnswer> wholeAnswers(QByteArray received, bool closed, std::size_t heads = 0,
                                           QByteArray* rest = nullptr)
{
    std::vector<RawAnswer> answers;
    while (auto answer = wholeAnswer(received, closed, answers.size() < heads)) {
        answers.push_back(std::move(answer->first));
        received.remove(0, answer->second);
    }
    if (rest)
        *rest = received;
    return answers;
}

// Reads on `socket` until `count` whole answers came (the first `heads` of them to HEAD requests)
// or the peer closed it, and gives back all that came.
inline QByteArray readAnswers(QTcpSocket& socket, std::size_t count, std::size_t heads = 0)
{
    QByteArray received;
    waitUntil([&] {
        received += socket.readAll();
        const bool closed = socket.state() == QAbstractSocket::UnconnectedState;
        return closed || wholeAnswers(received, closed, heads).size() >= count;
    }, std::chrono::seconds(10));
    return received + socket.readAll();
}

// Reads on `socket` until the peer closed it, and gives back all that came; nothing when it stayed
// open.
inline std::optional<std::string> readUntilClosed(QTcpSocket& socket)
{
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

// Sends `bytes` as written on a new connection, closing its writing side after them when asked,
// and gives back all that came until the peer closed it; nothing when it stayed open.
inline std::optional<std::string> rawUntilClosed(std::uint16_t port, const std::string& bytes,
                                                 bool thenCloseWriting = false)
{
    QTcpSocket socket;
    if (!connectAndSend(socket, port, bytes))
        return std::nullopt;
    if (thenCloseWriting)
        closeWriting(socket);
    return readUntilClosed(socket);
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
