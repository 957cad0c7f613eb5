/*
 * Sends JSON requests over Qt networking as QCoro coroutines. send puts the request's own headers
 * over the defaults, awaits each interceptor's onRequest, then runs exchange and reports the
 * outcome to onResponse or, for an HttpError, to onError before rethrowing. exchange builds the
 * URL, arms a connect/receive timer and an optional overall deadline that abort the reply, and
 * waits for it to finish. It then turns the ExchangeWatch flags and the reply into an HttpError, a
 * FormatError or an HttpResponse with a parsed JSON body.
 */
#include "HttpClient.h"

#include "core/errors/AppError.h"
#include "core/http/RetryAfter.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace tandrel {

namespace {

// unique_ptr deleter calling deleteLater, so the object is freed by the event loop after the
// current signal returns.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// What the watchers of one exchange saw; shared with the signal handlers, which may outlive the
// coroutine frame by a few events.
struct ExchangeWatch {
    // Set by the connect/receive timer; connected then decides which timeout is reported.
    bool timedOut = false;
    bool pastDeadline = false;
    // Becomes true on the first sign of the peer: request sent, headers, or download progress.
    bool connected = false;
    bool tooLarge = false;
    // Redirect targets in the order Qt followed them; moved into the response.
    std::vector<std::string> redirects;
};

std::string bodyText(const QByteArray& bytes)
{
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Our own words: Qt's texts may quote the whole URL.
std::string networkErrorText(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError: return "the connection was refused";
    case QNetworkReply::RemoteHostClosedError: return "the server closed the connection";
    case QNetworkReply::HostNotFoundError: return "the host was not found";
    case QNetworkReply::SslHandshakeFailedError: return "the secure connection could not be set up";
    // Reached from exchange when the reply ended without an error yet without an HTTP status.
    case QNetworkReply::NoError: return "the reply has no status";
    default: return "network error " + std::to_string(static_cast<int>(error));
    }
}

QUrl composeUrl(const std::string& baseUrl, const HttpRequest& request)
{
    std::string text = baseUrl;
    // Trailing slashes are dropped so a path starting with / does not produce a double slash.
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    text += request.path;
    // The first pair follows ?, each later one &; an empty query adds nothing.
    char separator = '?';
    for (const auto& [key, value] : request.query) {
        text += separator;
        text += percentEncode(key) + "=" + percentEncode(value);
        separator = '&';
    }
    // StrictMode leaves the URL invalid instead of repairing bad text.
    return QUrl::fromEncoded(QByteArray::fromStdString(text), QUrl::StrictMode);
}

} // namespace

// The QNetworkAccessManager is owned by this client and lives exactly as long as it.
HttpClient::HttpClient(HttpClientOptions options, std::vector<std::shared_ptr<HttpInterceptor>> interceptors)
    : options_(std::move(options)), interceptors_(std::move(interceptors)),
      network_(std::make_unique<QNetworkAccessManager>())
{
}

HttpClient::~HttpClient() = default;

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    // The request's own headers win over the defaults, whatever the case of their names.
    HttpHeaders headers = options_.defaultHeaders;
    for (const auto& [name, value] : request.headers)
        setHeader(headers, name, value);
    request.headers = std::move(headers);

    // Interceptors run in list order, one at a time; a throw here skips both the exchange and
    // onError, since it is outside the try.
    for (const auto& interceptor : interceptors_)
        co_await interceptor->onRequest(request);

    try {
        HttpResponse response = co_await exchange(request);
        for (const auto& interceptor : interceptors_)
            interceptor->onResponse(request, response);
        co_return response;
    } catch (const HttpError& error) {
        // Only HttpError reaches onError; exceptions of other types pass up without it.
        for (const auto& interceptor : interceptors_)
            interceptor->onError(request, error);
        throw;
    }
}

QCoro::Task<HttpResponse> HttpClient::exchange(const HttpRequest& request)
{
    // Copied into locals so the lambdas below capture plain values, not options_.
    const std::string route = request.route();
    const auto connectTimeout = options_.connectTimeout;
    const auto receiveTimeout = options_.receiveTimeout;
    const auto deadline = options_.deadline;
    const auto maxBytes = options_.maxReplyBytes;
    // maxReplyBytes also bounds the JSON parse, together with the nesting depth.
    const json::JsonBounds bounds{static_cast<std::size_t>(maxBytes), options_.maxNestingDepth};

    QNetworkRequest networkRequest(composeUrl(options_.baseUrl, request));
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    // Our own timer watches the exchange: Qt's transfer time-out cannot tell connecting from
    // waiting for the reply.
    networkRequest.setTransferTimeout(0);
    // Qt's default follows a redirect to any host, with our Authorization header and body.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);

    QByteArray payload;
    if (request.body)
        payload = QByteArray::fromStdString(json::dumpSafe(*request.body));

    auto watch = std::make_shared<ExchangeWatch>();
    // The reply may resume us from inside its own signal (an abort does), so it and the timer
    // are deleted from the event loop, not here.
    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        request.body ? network_->sendCustomRequest(networkRequest, QByteArray::fromStdString(request.method), payload)
                     : network_->sendCustomRequest(networkRequest, QByteArray::fromStdString(request.method)));
    std::unique_ptr<QTimer, DeleteLater> timer(new QTimer);
    timer->setSingleShot(true);
    std::unique_ptr<QTimer, DeleteLater> deadlineTimer(new QTimer);
    deadlineTimer->setSingleShot(true);
    QNetworkReply* rawReply = reply.get();
    QTimer* rawTimer = timer.get();

    QObject::connect(deadlineTimer.get(), &QTimer::timeout, rawReply, [watch, rawReply] {
        watch->pastDeadline = true;
        rawReply->abort();
    });

    // rawReply is the context object, so the handler is dropped once the reply is deleted.
    QObject::connect(rawTimer, &QTimer::timeout, rawReply, [watch, rawReply] {
        watch->timedOut = true;
        rawReply->abort();
    });
    // Each sign of life switches the single timer from the connect budget to the receive budget
    // and restarts it, so receiveTimeout measures silence between events, not the whole exchange.
    const auto heardFromPeer = [watch, rawTimer, receiveTimeout] {
        watch->connected = true;
        rawTimer->start(receiveTimeout);
    };
    QObject::connect(rawReply, &QNetworkReply::requestSent, rawTimer, heardFromPeer);
    QObject::connect(rawReply, &QNetworkReply::metaDataChanged, rawTimer, heardFromPeer);
    QObject::connect(rawReply, &QNetworkReply::downloadProgress, rawTimer,
                     [watch, rawReply, rawTimer, receiveTimeout, maxBytes](qint64 received, qint64 total) {
                         watch->connected = true;
                         // total is -1 when the size is unknown, so then only received can trip
                         // the check; either past maxBytes aborts at once.
                         if (received > maxBytes || total > maxBytes) {
                             watch->tooLarge = true;
                             rawReply->abort();
                             return;
                         }
                         rawTimer->start(receiveTimeout);
                     });
    QObject::connect(rawReply, &QNetworkReply::redirected, rawTimer, [watch](const QUrl& location) {
        watch->redirects.push_back(location.toString(QUrl::FullyEncoded).toStdString());
    });
    // The same timer first measures the connect phase; a deadline of 0 or less sets no overall
    // limit.
    rawTimer->start(connectTimeout);
    if (deadline.count() > 0)
        deadlineTimer->start(deadline);

    co_await rawReply;
    rawTimer->stop();
    deadlineTimer->stop();
    // Cuts the timer's connections so a late reply signal cannot restart it.
    QObject::disconnect(rawReply, nullptr, rawTimer, nullptr);

    // Checked before the reply's error code: an abort leaves a cancel error, so only these flags
    // say why the reply ended.
    if (watch->tooLarge)
        throw HttpError(HttpErrorKind::replyTooLarge, route,
                        "the reply is larger than " + std::to_string(maxBytes) + " bytes");
    if (watch->pastDeadline)
        throw HttpError(HttpErrorKind::receiveTimeout, route,
                        "no complete reply within " + std::to_string(deadline.count()) + " ms");
    if (watch->timedOut) {
        if (watch->connected)
            throw HttpError(HttpErrorKind::receiveTimeout, route,
                            "no reply within " + std::to_string(receiveTimeout.count()) + " ms");
        throw HttpError(HttpErrorKind::connectionTimeout, route,
                        "no connection within " + std::to_string(connectTimeout.count()) + " ms");
    }

    // SameOriginRedirectPolicy ends a cross-origin redirect with this error code.
    if (rawReply->error() == QNetworkReply::InsecureRedirectError)
        throw HttpError(HttpErrorKind::redirectRefused, route, "the server redirected to another origin");

    const QVariant statusAttribute = rawReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QByteArray bytes = rawReply->readAll();
    // downloadProgress only samples the size; the full body is checked again here.
    if (bytes.size() > maxBytes)
        throw HttpError(HttpErrorKind::replyTooLarge, route,
                        "the reply is larger than " + std::to_string(maxBytes) + " bytes");
    if (statusAttribute.isValid()) {
        const int status = statusAttribute.toInt();
        // Any status outside 200-299, such as 503, becomes badResponse with the status, the body
        // text and the Retry-After wait capped at HttpError::maxRetryAfter.
        if (status < 200 || status > 299)
            throw HttpError(HttpErrorKind::badResponse, route, "the reply has status " + std::to_string(status),
                            status, bodyText(bytes),
                            retryAfterWait(rawReply->rawHeader("Retry-After"), HttpError::maxRetryAfter));
    }
    if (rawReply->error() != QNetworkReply::NoError || !statusAttribute.isValid()) {
        // Qt numbers network-layer failures such as refused, closed, host not found, timeout and
        // TLS below the proxy group, so these count as connection errors and the rest as other.
        const bool connectionFailed = rawReply->error() < QNetworkReply::ProxyConnectionRefusedError;
        throw HttpError(connectionFailed ? HttpErrorKind::connectionError : HttpErrorKind::other, route,
                        networkErrorText(rawReply->error()));
    }

    HttpResponse response;
    response.status = statusAttribute.toInt();
    response.statusText = rawReply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray().toStdString();
    for (const auto& [name, value] : rawReply->rawHeaderPairs())
        response.headers.emplace_back(name.toStdString(), value.toStdString());
    response.redirects = std::move(watch->redirects);
    const std::string text = bodyText(bytes);
    // A body of only whitespace leaves response.body default-constructed, so an empty 2xx reply is
    // not a parse error.
    if (text.find_first_not_of(" \t\r\n") != std::string::npos) {
        auto parsed = json::tryParse(text, bounds);
        if (!parsed) {
            // Only a refused reply is walked again, to say which bound it broke.
            json::checkBounds(text, bounds, route + ": the reply");
            throw FormatError(route + ": the reply is not JSON");
        }
        response.body = std::move(*parsed);
    }
    co_return response;
}

} // namespace tandrel
