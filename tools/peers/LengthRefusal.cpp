/*
 * Copies the request's headers into std::string pairs in their order, asks contentLengthFault
 * about them, and when it names a fault writes a 400 with that text as the body and closes the
 * connection.
 */
#include "peers/LengthRefusal.h"

#include "peers/RequestHead.h"

#include <QHttpServerRequest>
#include <QTcpSocket>

namespace tandrel::peers {

bool refusedForItsLength(const QHttpServerRequest& request, QTcpSocket* socket)
{
    std::vector<std::pair<std::string, std::string>> headers;
    for (const auto& [name, value] : request.headers())
        headers.emplace_back(name.toStdString(), value.toStdString());
    const auto fault = contentLengthFault(headers);
    if (!fault)
        return false;
    // Content-Length is the fault text's byte count.
    socket->write("HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain\r\nContent-Length: "
                  + QByteArray::number(static_cast<qsizetype>(fault->size())) + "\r\nConnection: close\r\n\r\n"
                  + QByteArray::fromStdString(*fault));
    // Called after the write, so the connection closes once the answer has gone out.
    socket->disconnectFromHost();
    return true;
}

} // namespace tandrel::peers
