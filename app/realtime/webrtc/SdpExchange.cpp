/*
 * Posts an SDP offer over HTTP with the client secret as a bearer token and returns the service's
 * SDP answer. postSdpOffer checks the address first, then collects the body as it arrives and
 * enforces the size and time limits itself. It hands the status and body to acceptSdpAnswer for
 * the final checks. Every failure is thrown: ArgumentError for a bad address, TimeoutError for no
 * answer, FormatError for a body that is not SDP, and AppError otherwise.
 */
#include "realtime/webrtc/SdpExchange.h"

#include "core/async/Wakeup.h"
#include "core/errors/AppError.h"
#include "realtime/webrtc/GstSupport.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <memory>

namespace tandrel::realtime {

void checkOfferAddress(const std::string& url)
{
    const QUrl address(QString::fromStdString(url));
    if (!address.isValid() || address.host().isEmpty()
        || (address.scheme() != QLatin1String("https") && address.scheme() != QLatin1String("http")))
        throw ArgumentError("Not an HTTP address: " + url);
    // The offer carries the client secret: plain HTTP only to a peer on this machine.
    if (address.scheme() == QLatin1String("http") && !QHostAddress(address.host()).isLoopback())
        throw ArgumentError("Plain HTTP is only for loopback addresses: " + url);
}

std::string acceptSdpAnswer(int status, std::string body, std::size_t maxAnswerBytes)
{
    // Size is checked before status, so an oversized error page reports its size.
    if (body.size() > maxAnswerBytes)
        throw AppError("The SDP answer is larger than " + std::to_string(maxAnswerBytes) + " bytes");
    if (status != 200 && status != 201)
        throw AppError("The service rejected the SDP offer with status " + std::to_string(status));
    if (!gst::isValidSdp(body))
        throw FormatError("The service's answer is not an SDP description");
    return body;
}

QCoro::Task<std::string> postSdpOffer(std::string url, std::string token, std::string offerSdp,
                                      SdpExchangeLimits limits)
{
    checkOfferAddress(url);
    const QUrl address(QString::fromStdString(url));

    // A client of its own per offer, as the exchange is one request.
    auto network = std::make_unique<QNetworkAccessManager>();
    // Redirects are not followed, so the bearer token goes to no other host; a 3xx status reaches
    // acceptSdpAnswer and is rejected there.
    network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest request(address);
    request.setRawHeader("Authorization", QByteArray("Bearer ") + QByteArray::fromStdString(token));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/sdp"));
    request.setTransferTimeout(static_cast<int>(limits.timeout.count()));

    QPointer<QNetworkReply> reply = network->post(request, QByteArray::fromStdString(offerSdp));
    auto done = std::make_unique<Wakeup>();
    QByteArray body;
    bool tooLarge = false;
    // The lambda holds references into this coroutine's frame; using the Wakeup as the context
    // ties the connection's lifetime to it.
    QObject::connect(reply, &QNetworkReply::readyRead, done.get(), [&body, &tooLarge, &limits, reply, wake = done.get()] {
        if (!reply)
            return;
        body += reply->readAll();
        // The download is aborted as soon as the body passes the limit, rather than buffering the
        // whole answer first.
        if (static_cast<std::size_t>(body.size()) > limits.maxAnswerBytes) {
            tooLarge = true;
            reply->abort();
            wake->wake();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, done.get(), &Wakeup::wake);
    // The transfer time-out covers a silent service; the extra second only guards that guard.
    const bool settled = co_await done->wait(limits.timeout + std::chrono::seconds(1));
    // Destroying the Wakeup cuts both connections, so the lambdas can no longer touch the captured
    // locals.
    done.reset();

    if (!reply)
        throw AppError("The SDP exchange was cut off");
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(reply, [](QNetworkReply* r) { r->deleteLater(); });
    // This is checked before the time-out test, because the abort above also leaves
    // OperationCanceledError, which would otherwise read as a time-out.
    if (tooLarge)
        throw AppError("The SDP answer is larger than " + std::to_string(limits.maxAnswerBytes) + " bytes");
    if (!settled || reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError) {
        reply->abort();
        throw TimeoutError("No SDP answer within " + std::to_string(limits.timeout.count()) + " ms");
    }
    body += reply->readAll();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No HTTP status means no response arrived at all, for instance when the connection was
    // refused.
    if (!status.isValid())
        throw AppError("The SDP exchange failed: " + reply->errorString().toStdString());
    std::string answer = acceptSdpAnswer(status.toInt(), body.toStdString(), limits.maxAnswerBytes);
    co_return answer;
}

} // namespace tandrel::realtime
