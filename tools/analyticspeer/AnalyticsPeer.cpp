/*
 * Records each request to the peer's HTTP server as a ReceivedHit, checks it against the
 * Measurement Protocol's rules for a Firebase app stream, and answers 204 whatever it finds. The
 * Server owns the log, the listener and the PeerHttpServer, and every request goes through
 * receive. A hit is appended to the log before the listener runs, so the listener and hits() see
 * the same stored hit. AnalyticsPeer's accessors only read from the Server it owns.
 */
#include "AnalyticsPeer.h"

#include "peers/PeerHttpServer.h"

#include "core/analytics/MeasurementLimits.h"

#include <QUrlQuery>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace tandrel::analyticspeer {

// The first pair with the name wins, and an absent name gives an empty string, so a missing
// parameter and an empty one read the same.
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
    // A body that is not an object with an "events" array yields no events. An entry without a
    // string name is skipped, and one without params gets an empty object.
    if (!json.is_object() || !json.contains("events") || !json["events"].is_array())
        return out;
    for (const auto& event : json["events"])
        if (event.is_object() && event.contains("name") && event["name"].is_string())
            out.emplace_back(event["name"].get<std::string>(), event.value("params", Json::object()));
    return out;
}

class AnalyticsPeer::Server {
public:
    std::string appId;
    std::string secret;
    std::vector<ReceivedHit> log;
    std::function<void(const ReceivedHit&)> listener;
    // Last: it goes first, before what its requests are answered from.
    peers::PeerHttpServer http;

    Server(std::string firebaseAppId, std::string apiSecret, std::uint16_t port)
        : appId(std::move(firebaseAppId)), secret(std::move(apiSecret)),
          http("the analytics peer", port, peers::bodyBound::analytics,
               [this](const peers::PeerRequest& request, const peers::PeerResponder& responder) {
                   receive(request, responder);
               })
    {
    }

private:
    void receive(const peers::PeerRequest& request, const peers::PeerResponder& responder)
    {
        ReceivedHit hit;
        // Every method but POST is recorded as "OTHER", so the POST check below is the only place
        // methods are told apart.
        hit.method = request.method == "POST" ? "POST" : "OTHER";
        hit.path = request.path();
        for (const auto& [key, value] : QUrlQuery(QString::fromStdString(request.query())).queryItems(QUrl::FullyDecoded))
            hit.query.emplace_back(key.toStdString(), value.toStdString());
        hit.contentType = request.header("Content-Type").value_or("");
        hit.body = request.body;
        // A body that does not parse leaves json null, so the client_id check below finds nothing
        // in it.
        hit.json = json::tryParse(hit.body).value_or(Json());

        if (hit.method != "POST")
            hit.problems.push_back("only POST is accepted");
        if (hit.path != "/mp/collect")
            hit.problems.push_back("the path is not /mp/collect");
        if (hit.queryValue("firebase_app_id") != appId)
            hit.problems.push_back("firebase_app_id is missing or not this app's");
        if (hit.queryValue("api_secret") != secret)
            hit.problems.push_back("api_secret is missing or wrong");
        // A measurement_id sent with an empty value is not flagged, because queryValue cannot tell
        // it from an absent one.
        if (hit.queryValue("measurement_id") != "")
            hit.problems.push_back("an app stream is named by firebase_app_id, not measurement_id");
        // This is a prefix test, so "application/json; charset=utf-8" passes.
        if (hit.contentType.rfind("application/json", 0) != 0)
            hit.problems.push_back("the content type is not application/json");
        if (hit.json.is_object() && hit.json.contains("client_id"))
            hit.problems.push_back("an app stream sends app_instance_id, not client_id");
        if (auto problem = measurement::requestProblem(hit.body))
            hit.problems.push_back(*problem);

        log.push_back(std::move(hit));
        if (listener)
            listener(log.back());
        // The answer is the same 204 whatever the problems are, so a client learns of them only
        // through hits() or the listener.
        responder.answer("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n", {});
    }
};

AnalyticsPeer::AnalyticsPeer(std::string firebaseAppId, std::string apiSecret, std::uint16_t port)
    : server_(std::make_unique<Server>(std::move(firebaseAppId), std::move(apiSecret), port))
{
}

AnalyticsPeer::~AnalyticsPeer() = default;

std::uint16_t AnalyticsPeer::port() const
{
    return server_->http.port();
}

std::string AnalyticsPeer::url() const
{
    return "http://127.0.0.1:" + std::to_string(port()) + "/mp/collect";
}

const std::vector<ReceivedHit>& AnalyticsPeer::hits() const
{
    return server_->log;
}

void AnalyticsPeer::onHit(std::function<void(const ReceivedHit&)> listener)
{
    // Replaces any earlier listener, because only one is kept.
    server_->listener = std::move(listener);
}

} // namespace tandrel::analyticspeer
