#pragma once

#include <QOAuthOobReplyHandler>

#include <QString>
#include <QVariantMap>

#include <cstdint>

class QOAuthHttpServerReplyHandler;

namespace tandrel {

// The redirect end of a desktop OAuth flow: an HTTP listener on 127.0.0.1 (never another
// interface) that passes on one redirect, the first whose "state" is the expected one, and then
// stops listening. Redirects with another state are answered and dropped, so a page that guesses
// the port cannot end the flow. Token replies are read as QOAuthOobReplyHandler reads them.
class LoopbackRedirectHandler : public QOAuthOobReplyHandler {
    Q_OBJECT
public:
    explicit LoopbackRedirectHandler(QString expectedState, QObject* parent = nullptr);
    ~LoopbackRedirectHandler() override;

    // "http://127.0.0.1:<port>/"
    QString callback() const override;
    bool isListening() const;
    std::uint16_t port() const;
    void close();

private:
    void onCallback(const QVariantMap& values);

    QString expectedState_;
    bool accepted_ = false;
    QOAuthHttpServerReplyHandler* listener_;
};

} // namespace tandrel
