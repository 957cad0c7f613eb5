#pragma once

class QHttpServerRequest;
class QTcpSocket;

namespace tandrel::peers {

// Qt's HTTP server reads a Content-Length that is no length as no body and passes the request on;
// a peer on it refuses such a request as the service would: 400, and the connection closed. True
// when it refused.
bool refusedForItsLength(const QHttpServerRequest& request, QTcpSocket* socket);

} // namespace tandrel::peers
