/*
 * Listens on localhost through a QOAuthHttpServerReplyHandler, passes on the first callback whose
 * state matches, and then closes the listener.
 */
#include "LoopbackRedirectHandler.h"

#include <QHostAddress>
#include <QOAuthHttpServerReplyHandler>

namespace tandrel {

LoopbackRedirectHandler::LoopbackRedirectHandler(QString expectedState, QObject* parent)
    : QOAuthOobReplyHandler(parent),
      expectedState_(std::move(expectedState)),
      listener_(new QOAuthHttpServerReplyHandler(QHostAddress(QHostAddress::LocalHost), 0, this))
{
    listener_->setCallbackText(QStringLiteral("Tandrel has your sign-in. You can close this page."));
    connect(listener_, &QAbstractOAuthReplyHandler::callbackReceived, this, &LoopbackRedirectHandler::onCallback);
}

LoopbackRedirectHandler::~LoopbackRedirectHandler() = default;

QString LoopbackRedirectHandler::callback() const
{
    // The port is known only once the listener is bound, so the URL is built on each call.
    return QStringLiteral("http://127.0.0.1:%1/").arg(listener_->port());
}

bool LoopbackRedirectHandler::isListening() const
{
    return listener_->isListening();
}

std::uint16_t LoopbackRedirectHandler::port() const
{
    return listener_->port();
}

void LoopbackRedirectHandler::close()
{
    // Setting accepted_ here also drops callbacks that arrive after an outside close.
    accepted_ = true;
    listener_->close();
}

void LoopbackRedirectHandler::onCallback(const QVariantMap& values)
{
    // An empty expected state accepts no callback at all.
    if (accepted_ || expectedState_.isEmpty() || values.value(QStringLiteral("state")).toString() != expectedState_)
        return;
    accepted_ = true;
    // The listener is still answering this request: stop listening once it is done.
    QMetaObject::invokeMethod(this, &LoopbackRedirectHandler::close, Qt::QueuedConnection);
    emit callbackReceived(values);
}

} // namespace tandrel
