#pragma once

// Requests written byte for byte to a peer on 127.0.0.1, for what no HTTP client would send.

#include "support/TestSupport.h"

#include <QTcpSocket>

#include <cstdint>
#include <optional>
#include <string>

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

// Sends `request` as written on a new connection and reads one answer: its head, then as much
// body as its Content-Length gives (or up to the close); a 101 ends at its head. Nothing when no
// whole answer came.
inline std::optional<RawAnswer> rawExchange(std::uint16_t port, const std::string& request)
{
    QTcpSocket socket;
    if (!connectAndSend(socket, port, request))
        return std::nullopt;
    QByteArray received;
    const auto whole = [&] {
        received += socket.readAll();
        const qsizetype headEnd = received.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return false;
        if (socket.state() == QAbstractSocket::UnconnectedState || received.startsWith("HTTP/1.1 101 "))
            return true;
        for (const QByteArray& line : received.left(headEnd).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.toLower().startsWith("content-length:"))
                return received.size() - headEnd - 4 >= trimmed.mid(15).trimmed().toLongLong();
        }
        return false;
    };
    if (!waitUntil(whole, std::chrono::seconds(10)))
        return std::nullopt;
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    RawAnswer answer;
    answer.head = received.left(headEnd).toStdString();
    answer.body = received.mid(headEnd + 4).toStdString();
    answer.status = received.split(' ').value(1).toInt();
    return answer;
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

} // namespace tandrel::test
