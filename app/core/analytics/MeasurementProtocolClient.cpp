#include "core/analytics/MeasurementProtocolClient.h"

#include "core/analytics/MeasurementLimits.h"
#include "core/async/LoopUntil.h"
#include "core/http/ReplyFailure.h"
#include "core/log/LogService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <random>

namespace tandrel {

namespace {

// As many connections as Qt's network manager opens to one host, so no request waits inside it,
// where its own thread may send it at any moment: the rest wait here and are known unsent.
constexpr std::size_t kOpenRequestsAtOnce = 6;

std::string counted(std::size_t count, const std::string& noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

} // namespace

MeasurementProtocolOptions MeasurementProtocolOptions::fromEnvironment()
{
    MeasurementProtocolOptions options;
    if (qEnvironmentVariableIsSet("TANDREL_ANALYTICS_URL"))
        options.url = qEnvironmentVariable("TANDREL_ANALYTICS_URL").toStdString();
    options.firebaseAppId = qEnvironmentVariable("TANDREL_ANALYTICS_FIREBASE_APP_ID").toStdString();
    options.apiSecret = qEnvironmentVariable("TANDREL_ANALYTICS_API_SECRET").toStdString();
    return options;
}

MeasurementProtocolClient::MeasurementProtocolClient(MeasurementProtocolOptions options, std::string appInstanceId)
    : options_(std::move(options)), appInstanceId_(std::move(appInstanceId)),
      network_(std::make_unique<QNetworkAccessManager>()), batchTimer_(std::make_unique<QTimer>())
{
    batchTimer_->setSingleShot(true);
    batchTimer_->setInterval(options_.batchDelay);
    QObject::connect(batchTimer_.get(), &QTimer::timeout, [this] { flush(); });
}

MeasurementProtocolClient::~MeasurementProtocolClient()
{
    // No loop runs here: services made after this one may already be gone, and coroutines waiting
    // on them must not resume. The exit flush sent what was gathered while nothing was torn down;
    // what came after is dropped, and open requests end with the network manager.
    if (!batch_.empty() || !waiting_.empty())
        LogService::w("Analytics events still gathered are dropped");
    if (eventsAfterExitFlush_ > 0)
        LogService::w("Analytics events still unsent at exit are dropped: " + counted(eventsAfterExitFlush_, "event")
                      + " (emitted after the exit flush)");
    for (QNetworkReply* reply : network_->findChildren<QNetworkReply*>())
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
}

MeasurementBacklog MeasurementProtocolClient::backlog() const
{
    MeasurementBacklog left;
    left.unsentEvents = batch_.size();
    for (const auto& request : waiting_)
        left.unsentEvents += request.events;
    left.unansweredRequests = open_.size();
    for (const auto& [reply, events] : open_)
        left.unansweredEvents += events;
    return left;
}

bool MeasurementProtocolClient::flushAtExit(std::chrono::milliseconds bound)
{
    // Nothing is worth batching any more: an event gathered while the exit waits goes on the
    // loop's next turn instead of holding the wait to its bound.
    batchTimer_->setInterval(0);
    flush();
    const bool done = runLoopUntil([this] { return isIdle(); }, bound);
    // What the rest of the exit emits (while the traces go, while the views are torn down) would
    // go out with nothing waiting for its answer: it is counted for the warning at the end instead.
    exitFlushEnded_ = true;
    if (done)
        return true;
    // Events never handed to the network are lost; requests handed to it may have gone out and
    // still be taken.
    const MeasurementBacklog left = backlog();
    dropUnsent();
    if (left.unsentEvents > 0)
        LogService::w("Analytics events still unsent at exit are dropped: " + counted(left.unsentEvents, "event"));
    if (left.unansweredRequests > 0)
        LogService::w("Analytics events still without an answer at exit: " + counted(left.unansweredRequests, "request")
                      + " (" + counted(left.unansweredEvents, "event") + ") went out, their answers are not awaited");
    return false;
}

void MeasurementProtocolClient::dropUnsent()
{
    // Else the loop's next turn (the traces' flush runs it) would send them after the warning
    // called them dropped: the batch's timer, or an open request's answer making room.
    batchTimer_->stop();
    batch_ = Json::array();
    batchUserId_.reset();
    batchBytes_ = 0;
    waiting_.clear();
}

Json MeasurementProtocolClient::requestBody(const Json& events, const std::optional<std::string>& userId) const
{
    Json body = Json::object();
    body["app_instance_id"] = appInstanceId_;
    if (userId)
        body["user_id"] = *userId;
    body["events"] = events;
    return body;
}

bool MeasurementProtocolClient::send(const std::string& name, const Json& parameters,
                                     const std::optional<std::string>& userId)
{
    Json event = Json::object();
    event["name"] = name;
    event["params"] = parameters;
    const std::optional<std::string> user = userId && !userId->empty() ? userId : std::nullopt;
    // Checked as a request of its own: what passes alone passes in any batch within the limits.
    const std::string alone = json::dumpSafe(requestBody(Json::array({event}), user));
    if (const auto problem = measurement::requestProblem(alone)) {
        LogService::w("Analytics event " + name.substr(0, 60) + " refused: " + *problem);
        return false;
    }
    if (exitFlushEnded_) {
        ++eventsAfterExitFlush_;
        return false;
    }
    const std::size_t eventBytes = json::dumpSafe(event).size() + 1;
    if (!batch_.empty()
        && (user != batchUserId_ || batch_.size() >= measurement::maxEventsPerRequest
            || alone.size() + batchBytes_ > measurement::maxBodyBytes))
        flush();
    batch_.push_back(std::move(event));
    batchUserId_ = user;
    batchBytes_ += eventBytes;
    if (batch_.size() >= measurement::maxEventsPerRequest)
        flush();
    else if (!batchTimer_->isActive())
        batchTimer_->start();
    return true;
}

void MeasurementProtocolClient::flush()
{
    batchTimer_->stop();
    if (batch_.empty())
        return;
    const std::size_t events = batch_.size();
    std::string names;
    for (const auto& event : batch_)
        names += (names.empty() ? "" : ", ") + event["name"].get<std::string>();
    waiting_.push_back(Request{json::dumpSafe(requestBody(batch_, batchUserId_)), std::move(names), events});
    batch_ = Json::array();
    batchUserId_.reset();
    batchBytes_ = 0;
    postWaiting();
}

void MeasurementProtocolClient::postWaiting()
{
    while (!waiting_.empty() && open_.size() < kOpenRequestsAtOnce) {
        Request next = std::move(waiting_.front());
        waiting_.pop_front();
        post(std::move(next));
    }
}

void MeasurementProtocolClient::post(Request built)
{
    QUrl url(QString::fromStdString(options_.url));
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("firebase_app_id"), QString::fromStdString(options_.firebaseAppId));
    query.addQueryItem(QStringLiteral("api_secret"), QString::fromStdString(options_.apiSecret));
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(static_cast<int>(options_.timeout.count()));
    // The secret is in the address: it must not follow a redirect to another origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = network_->post(request, QByteArray::fromStdString(built.body));
    open_[reply] = built.events;
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, names = std::move(built.names)] {
        open_.erase(reply);
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The address carries the secret: only the status or the error's name is logged.
        if (status < 200 || status >= 300)
            LogService::w("Analytics events " + names.substr(0, 200) + " not sent ("
                          + replyFailureText(status, reply->error()) + ")");
        postWaiting();
    });
}

std::string appInstanceIdAt(const std::string& path)
{
    const QString file = QString::fromStdString(path);
    QFile existing(file);
    if (existing.open(QIODevice::ReadOnly)) {
        const std::string id = existing.read(64).trimmed().toStdString();
        if (id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos)
            return id;
    }
    std::random_device random;
    std::string id;
    static constexpr char digits[] = "0123456789abcdef";
    for (int i = 0; i < 32; ++i)
        id += digits[random() & 0xf];
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(QByteArray::fromStdString(id + "\n"));
    else
        LogService::w("The analytics instance id could not be kept; a new one is made next time");
    return id;
}

} // namespace tandrel
