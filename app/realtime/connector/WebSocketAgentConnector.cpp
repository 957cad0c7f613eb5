#include "realtime/connector/WebSocketAgentConnector.h"

#include "core/async/Wakeup.h"
#include "core/errors/AppError.h"
#include "core/log/LogService.h"

#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>

#include <algorithm>
#include <memory>

namespace tandrel::realtime {

namespace {

constexpr const char* kModel = "gpt-realtime";

// Wakes `wakeup` when `socket` is connected, fails, closes or goes away. Tied to the wake-up's
// life, so nothing fires into a coroutine frame that is gone.
void wakeOnSettled(QWebSocket* socket, Wakeup* wakeup, bool includeConnected)
{
    if (includeConnected)
        QObject::connect(socket, &QWebSocket::connected, wakeup, &Wakeup::wake);
    QObject::connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), wakeup,
                     [wakeup](QAbstractSocket::SocketError) { wakeup->wake(); });
    QObject::connect(socket, &QWebSocket::disconnected, wakeup, &Wakeup::wake);
    QObject::connect(socket, &QObject::destroyed, wakeup, &Wakeup::wake);
}

// Closes a socket we no longer want and lets it go once the close is done (or could not be).
void retire(QWebSocket* socket, std::chrono::milliseconds limit)
{
    QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    if (socket->state() == QAbstractSocket::ConnectedState) {
        socket->close();
        QTimer::singleShot(limit, socket, &QObject::deleteLater);
    } else {
        socket->abort();
        socket->deleteLater();
    }
}

} // namespace

WebSocketAgentConnector::WebSocketAgentConnector(WebSocketConnectorSettings settings, QObject* parent)
    : QObject(parent), m_settings(settings)
{
}

WebSocketAgentConnector::~WebSocketAgentConnector()
{
    if (m_socket) {
        QObject::disconnect(m_socket, nullptr, this, nullptr);
        m_socket->setParent(nullptr);
        retire(m_socket, m_settings.connectTimeout);
    }
}

bool WebSocketAgentConnector::isOpen() const
{
    return m_open && m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void WebSocketAgentConnector::dropSocket()
{
    if (!m_socket)
        return;
    QWebSocket* old = m_socket;
    m_socket = nullptr;
    QObject::disconnect(old, nullptr, this, nullptr);
    const bool wasOpen = std::exchange(m_open, false);
    retire(old, m_settings.connectTimeout);
    if (wasOpen)
        m_closed.add(ConnectorClosed{false, 0, "replaced by a new connection"});
}

QCoro::Task<void> WebSocketAgentConnector::connect(std::string url, std::string /*model*/, std::string token)
{
    QUrl address(QString::fromStdString(url));
    if (!address.isValid() || (address.scheme() != QLatin1String("ws") && address.scheme() != QLatin1String("wss")))
        throw ArgumentError("WebSocket: not a WebSocket address: " + url);
    QUrlQuery query(address);
    query.removeAllQueryItems(QStringLiteral("model"));
    query.addQueryItem(QStringLiteral("model"), QString::fromLatin1(kModel));
    address.setQuery(query);

    QNetworkRequest request(address);
    request.setRawHeader("Authorization", QByteArray("Bearer ") + QByteArray::fromStdString(token));
    request.setRawHeader("OpenAI-Beta", "realtime=v1");

    // A new connection replaces the old one; the old socket's frames no longer reach the stream.
    dropSocket();
    auto* created = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // Qt ends the connection on a message above its own limit; ours (below) only drops the frame,
    // so Qt's limit sits well above ours and only guards memory.
    const quint64 qtLimit = std::min<quint64>(QWebSocket::maxIncomingMessageSize(),
                                              static_cast<quint64>(m_settings.maxFrameBytes) * 4 + 65536);
    created->setMaxAllowedIncomingMessageSize(qtLimit);
    created->setMaxAllowedIncomingFrameSize(std::min<quint64>(QWebSocket::maxIncomingFrameSize(), qtLimit));
    m_socket = created;
    m_closingByUs = false;
    QPointer<QWebSocket> socket = created;
    QPointer<WebSocketAgentConnector> self = this;

    const std::string shownAddress = address.toString().toStdString();
    LogService::i("WebSocket: Connecting to " + shownAddress);

    // Receivers first: the service greets as soon as the handshake ends, possibly before this
    // coroutine resumes, and that first frame must reach the stream.
    attachReceivers(created);
    auto wakeup = std::make_unique<Wakeup>();
    wakeOnSettled(created, wakeup.get(), true);
    created->open(request);
    const bool settled = co_await wakeup->wait(m_settings.connectTimeout);
    wakeup.reset();

    if (!self)
        throw StateError("WebSocket: the connector went away while connecting");
    if (!socket || socket != m_socket)
        throw StateError("WebSocket: the connection was replaced or closed while connecting");
    if (!settled || socket->state() != QAbstractSocket::ConnectedState) {
        const std::string why = settled ? socket->errorString().toStdString()
                                        : "no handshake within " + std::to_string(m_settings.connectTimeout.count()) + " ms";
        m_socket = nullptr;
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        socket->deleteLater();
        LogService::w("WebSocket: Connection to " + shownAddress + " failed", why);
        if (!settled)
            throw TimeoutError("WebSocket: connection failed: " + why);
        throw AppError("WebSocket: connection failed: " + why);
    }

    m_open = true;
    LogService::i("WebSocket: Connected to " + shownAddress);
}

void WebSocketAgentConnector::attachReceivers(QWebSocket* socket)
{
    QObject::connect(socket, &QWebSocket::textMessageReceived, this, &WebSocketAgentConnector::onTextFrame);
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, this, [](const QByteArray& data) {
        LogService::w("WebSocket: Binary frame of " + std::to_string(data.size()) + " bytes dropped");
    });
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        if (socket != m_socket || !std::exchange(m_open, false))
            return;
        ConnectorClosed closed;
        closed.byService = !m_closingByUs;
        closed.code = static_cast<int>(socket->closeCode());
        closed.reason = socket->closeReason().isEmpty() ? socket->errorString().toStdString()
                                                        : socket->closeReason().toStdString();
        if (closed.byService)
            LogService::w("WebSocket: Connection closed by the service (code " + std::to_string(closed.code) + ")",
                          closed.reason);
        else
            LogService::i("WebSocket: Connection closed");
        m_closed.add(std::move(closed));
    });
}

void WebSocketAgentConnector::onTextFrame(const QString& text)
{
    // A UTF-16 unit never takes less than one byte in UTF-8, so this check is safe before converting.
    if (static_cast<std::size_t>(text.size()) > m_settings.maxFrameBytes) {
        LogService::w("WebSocket: Frame of " + std::to_string(text.size()) + " characters dropped (too large)");
        return;
    }
    std::string frame = text.toStdString();
    if (frame.size() > m_settings.maxFrameBytes) {
        LogService::w("WebSocket: Frame of " + std::to_string(frame.size()) + " bytes dropped (too large)");
        return;
    }
    m_frames.add(std::move(frame));
}

QCoro::Task<void> WebSocketAgentConnector::sendMessage(std::string text)
{
    if (!isOpen())
        throw StateError("WebSocket: cannot send, the connection is not open");
    m_socket->sendTextMessage(QString::fromStdString(text));
    co_return;
}

QCoro::Task<void> WebSocketAgentConnector::disconnect()
{
    if (!m_socket)
        co_return;
    QPointer<QWebSocket> socket = m_socket;
    m_closingByUs = true;
    if (socket->state() == QAbstractSocket::UnconnectedState)
        co_return;
    if (socket->state() != QAbstractSocket::ConnectedState) {
        socket->abort();
        co_return;
    }
    auto wakeup = std::make_unique<Wakeup>();
    wakeOnSettled(socket, wakeup.get(), false);
    socket->close();
    co_await wakeup->wait(m_settings.connectTimeout);
    wakeup.reset();
    // The service did not answer our close in time: end it from our side.
    if (socket && socket->state() != QAbstractSocket::UnconnectedState)
        socket->abort();
}

} // namespace tandrel::realtime
