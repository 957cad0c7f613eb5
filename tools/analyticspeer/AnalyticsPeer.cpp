#include "AnalyticsPeer.h"

#include "peers/LengthRefusal.h"

#include "core/analytics/MeasurementLimits.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QTcpSocket>
#include <QUrlQuery>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace tandrel::analyticspeer {

std::string ReceivedHit::queryValue(const std::string& name) const
{
    for (const auto& [key, value] : query)
        if (key == name)
            return value;
    return {};
}

std::vector<std::pair<std::string, Json>> ReceivedHit::events() const
{
    std::vector<std::pair<std::string, Json>> out;
    if (!json.is_object() || !json.contains("events") || !json["events"].is_array())
        return out;
    for (const auto& event : json["events"])
        if (event.is_object() && event.contains("name") && event["name"].is_string())
            out.emplace_back(event["name"].get<std::string>(), event.value("params", Json::object()));
    return out;
}

class AnalyticsPeer::Server : public QAbstractHttpServer {
public:
    std::string appId;
    std::string secret;
    std::uint16_t port = 0;
    std::vector<ReceivedHit> log;
    std::function<void(const ReceivedHit&)> listener;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        if (peers::refusedForItsLength(request, socket))
            return true;
        ReceivedHit hit;
        hit.method = request.method() == QHttpServerRequest::Method::Post ? "POST" : "OTHER";
        hit.path = request.url().path(QUrl::FullyEncoded).toStdString();
        for (const auto& [key, value] : QUrlQuery(request.url()).queryItems(QUrl::FullyDecoded))
            hit.query.emplace_back(key.toStdString(), value.toStdString());
        for (const auto& [name, value] : request.headers()) {
            if (name.compare("content-type", Qt::CaseInsensitive) == 0)
                hit.contentType = value.toStdString();
        }
        hit.body = request.body().toStdString();
        hit.json = json::tryParse(hit.body).value_or(Json());

        if (hit.method != "POST")
            hit.problems.push_back("only POST is accepted");
        if (hit.path != "/mp/collect")
            hit.problems.push_back("the path is not /mp/collect");
        if (hit.queryValue("firebase_app_id") != appId)
            hit.problems.push_back("firebase_app_id is missing or not this app's");
        if (hit.queryValue("api_secret") != secret)
            hit.problems.push_back("api_secret is missing or wrong");
        if (hit.queryValue("measurement_id") != "")
            hit.problems.push_back("an app stream is named by firebase_app_id, not measurement_id");
        if (hit.contentType.rfind("application/json", 0) != 0)
            hit.problems.push_back("the content type is not application/json");
        if (hit.json.is_object() && hit.json.contains("client_id"))
            hit.problems.push_back("an app stream sends app_instance_id, not client_id");
        if (auto problem = measurement::requestProblem(hit.body))
            hit.problems.push_back(*problem);

        log.push_back(std::move(hit));
        if (listener)
            listener(log.back());
        socket->write("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n");
        return true;
    }

    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}
};

AnalyticsPeer::AnalyticsPeer(std::string firebaseAppId, std::string apiSecret, std::uint16_t port)
    : server_(std::make_unique<Server>())
{
    server_->appId = std::move(firebaseAppId);
    server_->secret = std::move(apiSecret);
    server_->port = server_->listen(QHostAddress(QHostAddress::LocalHost), port);
    if (server_->port == 0)
        throw std::runtime_error("the analytics peer cannot listen on 127.0.0.1:" + std::to_string(port));
}

AnalyticsPeer::~AnalyticsPeer() = default;

std::uint16_t AnalyticsPeer::port() const
{
    return server_->port;
}

std::string AnalyticsPeer::url() const
{
    return "http://127.0.0.1:" + std::to_string(server_->port) + "/mp/collect";
}

const std::vector<ReceivedHit>& AnalyticsPeer::hits() const
{
    return server_->log;
}

void AnalyticsPeer::onHit(std::function<void(const ReceivedHit&)> listener)
{
    server_->listener = std::move(listener);
}

} // namespace tandrel::analyticspeer
