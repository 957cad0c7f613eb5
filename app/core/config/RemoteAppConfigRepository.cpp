/*
 * Fetches the remote configuration document with one GET request and turns its body into an
 * AppConfig. getAppConfig checks the URL, waits for the reply inside the coroutine, and turns a
 * time-out, a transport error or a non-2xx status into an exception. A good body goes to entryFor,
 * which picks the version's entry. Any std::exception raised on the way, parsing included, is
 * caught in getAppConfig, printed with a stack trace and replaced by a default-constructed
 * AppConfig.
 */
#include "RemoteAppConfigRepository.h"

#include "core/config/AppConfigReading.h"
#include "core/config/PlainPrint.h"
#include "core/errors/AppError.h"
#include "core/log/StackTrace.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

namespace tandrel {

namespace {

// Deleter for unique_ptr that calls deleteLater() instead of delete, so the object is freed by the
// event loop after the current signal has returned.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

} // namespace

RemoteAppConfigRepository::RemoteAppConfigRepository(std::chrono::milliseconds transferTimeout)
    : transferTimeout_(transferTimeout)
{
}

QCoro::Task<AppConfig> RemoteAppConfigRepository::getAppConfig(std::string url, std::string version)
{
    // An empty or unparsable URL gives the defaults at once: no request is made and nothing is
    // printed.
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    if (address.isEmpty() || !address.isValid())
        co_return AppConfig{};

    // Copied before the first suspension, so the time-out message after co_await reads no member
    // of the object.
    const auto timeout = transferTimeout_;
    try {
        // A client of its own per fetch: this runs once per process, and nothing Qt-owned
        // outlives the application object. The reply may resume us from inside its own signal
        // (a time-out does), so client and reply are deleted from the event loop, not here.
        std::unique_ptr<QNetworkAccessManager, DeleteLater> network(new QNetworkAccessManager);
        QNetworkRequest request(address);
        // Qt takes the limit as an int of milliseconds; with the default 10'000 the transfer is
        // aborted after ten seconds without progress.
        request.setTransferTimeout(static_cast<int>(timeout.count()));
        std::unique_ptr<QNetworkReply, DeleteLater> reply(network->get(request));
        co_await reply.get();

        // Qt reports a transfer that reached its time-out as OperationCanceledError, so that code
        // is read here as a time-out.
        if (reply->error() == QNetworkReply::OperationCanceledError)
            throw TimeoutError("No answer within " + std::to_string(timeout.count()) + " ms");
        if (reply->error() != QNetworkReply::NoError)
            throw AppError(reply->errorString().toStdString());
        // A reply with no HTTP status gives an invalid variant, and toInt() makes it 0, which
        // fails the range check below just as 404 gives "HTTP status 404".
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status > 299)
            throw AppError("HTTP status " + std::to_string(status));

        const QByteArray body = reply->readAll();
        co_return entryFor(std::string(body.constData(), static_cast<std::size_t>(body.size())), version);
    } catch (const std::exception& error) {
        // Parse and lookup errors from entryFor also land here, so a malformed document gives the
        // defaults too.
        plainPrint("⚠️ Error while getting remote config from " + url + "\n" + errorText(error) + "\n"
                   + currentStackTrace());
        co_return AppConfig{};
    }
}

AppConfig RemoteAppConfigRepository::entryFor(const std::string& body, const std::string& version)
{
    const Json document = json::parse(body);
    if (!document.is_object())
        json::throwNotObject("remote config", document);

    // A null value counts as absent. For version "2.3.0" with no such key, the message is printed
    // and the "default" entry is used instead.
    const Json* entry = json::find(document, version);
    if (!entry || entry->is_null()) {
        plainPrint("⚠️ remote config for version " + version + " is absent. using default one");
        entry = json::find(document, "default");
        if (!entry || entry->is_null())
            json::throwMissing("default");
    }
    // A usable entry always yields a record: readAppConfig keeps the default of each field of the
    // wrong type.
    return readAppConfig(*entry, "the remote configuration");
}

} // namespace tandrel
