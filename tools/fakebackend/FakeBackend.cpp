/*
 * Runs a local HTTP server that stands in for the backend, records every request and answers it
 * from per-route settings that tests change through FakeBackend's methods. Each request is parsed
 * into a RecordedRequest and matched against fakeRoutes() in order. The first matching route
 * answers from its queue of scripted answers, then from its responder function, then from its
 * standing answer; a path that matches no route gets the unknown-route answer. A 401 replaces
 * answers meant for signed-in users when the ID token has a problem. The request is then logged
 * and the listener is told, and the answer is sent later by a timer or at once.
 */
#include "FakeBackend.h"

#include "peers/PeerHttpServer.h"
#include "peers/RequestHead.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace tandrel::fakebackend {

namespace {

std::string text(const QByteArray& bytes)
{
    return bytes.toStdString();
}

// A path ending in '/' is a prefix route that takes one more segment: "/v1/items/" matches
// "/v1/items/42" but not "/v1/items/" or "/v1/items/42/x". Any other path must be equal, and the
// method is compared exactly.
bool matches(const FakeRoute& route, const std::string& method, const std::string& path)
{
    if (route.method != method)
        return false;
    if (route.path.empty() || route.path.back() != '/')
        return path == route.path;
    // A prefix route takes exactly one non-empty segment after it.
    if (path.size() <= route.path.size() || path.compare(0, route.path.size(), route.path) != 0)
        return false;
    return path.find('/', route.path.size()) == std::string::npos;
}

// Codes not listed get the phrase "Status", so the status line stays well formed for any number a
// test scripts.
const char* reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// The service's refusal of a request that is not from a signed-in user.
ScriptedAnswer notSignedIn(const std::string& problem)
{
    const QJsonObject body{{"detail", QString::fromStdString(problem)}};
    return {401, QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString()};
}

// The head of the answer, without its blank line.
QByteArray httpHead(const ScriptedAnswer& answer)
{
    // Content-Type is always JSON and comes before the answer's own headers; Content-Length is the
    // body's size, even for HEAD, whose body the responder leaves out.
    QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + " " + reason(answer.status) + "\r\n";
    out += "Content-Type: application/json\r\n";
    for (const auto& [name, value] : answer.headers)
        out += QByteArray::fromStdString(name) + ": " + QByteArray::fromStdString(value) + "\r\n";
    out += "Content-Length: " + QByteArray::number(static_cast<qsizetype>(answer.body.size())) + "\r\n";
    return out;
}

// Writes the body a byte at a time until it is out, and then completes the answer, or until the
// connection is gone.
void trickle(peers::PeerResponder responder, std::string body, std::size_t next, std::chrono::milliseconds interval)
{
    // Each byte reschedules the next on a timer tied to the socket, so the chain ends when the
    // socket is destroyed. For example, body "ab" at 10 ms writes 'a' at once, 'b' after 10 ms,
    // and completes after 20 ms.
    QTcpSocket* socket = responder.socket();
    if (!socket)
        return;
    if (next >= body.size()) {
        responder.complete();
        return;
    }
    responder.write(QByteArray(body.data() + next, 1));
    QTimer::singleShot(interval, socket, [responder, body = std::move(body), next, interval]() mutable {
        trickle(responder, std::move(body), next + 1, interval);
    });
}

} // namespace

// Counts every entry whose name matches by sameHeaderName, so a header sent twice counts 2 and a
// missing one counts 0.
int RecordedRequest::headerCount(const std::string& name) const
{
    return static_cast<int>(std::count_if(headers.begin(), headers.end(),
                                          [&](const auto& entry) { return peers::sameHeaderName(entry.first, name); }));
}

std::optional<std::string> RecordedRequest::header(const std::string& name) const
{
    return peers::headerValue(headers, name);
}

// Holds all the state FakeBackend's setters change and serve reads; both run on the server's Qt
// thread.
class FakeBackend::Server {
public:
    std::vector<RecordedRequest> log;
    std::map<std::string, std::deque<ScriptedAnswer>> scripts;
    std::map<std::string, ScriptedAnswer> answers;
    std::function<void(const RecordedRequest&, const ScriptedAnswer&)> listener;
    std::map<std::string, std::function<ScriptedAnswer(const RecordedRequest&)>> responders;
    ScriptedAnswer unknownRouteAnswer{404, R"({"detail":"Not Found"})"};
    std::chrono::milliseconds latency{0};
    // Answers that are scheduled but not yet sent; mostWaiting keeps the highest value this has
    // reached.
    int waiting = 0;
    int mostWaiting = 0;

    std::string accountProject = kEmulatorProject;
    // What the late answers' timers belong to.
    QObject timers;
    // Last: it goes first, before what its requests are answered from.
    peers::PeerHttpServer http;

    explicit Server(std::uint16_t port)
        : http("the fake backend", port, peers::bodyBound::backend,
               [this](const peers::PeerRequest& request, const peers::PeerResponder& responder) {
                   serve(request, responder);
               })
    {
        // Seeds one standing answer per route, so requireRoute accepts exactly the names
        // fakeRoutes() gives.
        for (const auto& route : fakeRoutes())
            answers[route.name] = route.answer;
    }

    void requireRoute(const std::string& name) const
    {
        if (!answers.contains(name))
            throw std::invalid_argument("the fake backend has no route " + name);
    }

private:
    void serve(const peers::PeerRequest& request, const peers::PeerResponder& responder)
    {
        // As a production server: a small answer goes out at once instead of waiting for the
        // client's delayed acknowledgement of the one before.
        responder.socket()->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // The query "a=1&b" becomes the pairs ("a","1") and ("b",""), with each side
        // percent-decoded.
        RecordedRequest recorded;
        recorded.method = request.method;
        recorded.path = request.path();
        const QString query = QString::fromStdString(request.query());
        if (!query.isEmpty()) {
            for (const QString& pair : query.split(u'&')) {
                const auto equals = pair.indexOf(u'=');
                const QString key = equals < 0 ? pair : pair.left(equals);
                const QString value = equals < 0 ? QString() : pair.mid(equals + 1);
                recorded.query.emplace_back(text(QUrl::fromPercentEncoding(key.toUtf8()).toUtf8()),
                                            text(QUrl::fromPercentEncoding(value.toUtf8()).toUtf8()));
            }
        }
        recorded.headers = request.headers;
        recorded.body = request.body;

        ScriptedAnswer answer = unknownRouteAnswer;
        // HEAD gets the head GET would; the responder sends no body for it.
        const std::string method = recorded.method == "HEAD" ? "GET" : recorded.method;
        // The first route in fakeRoutes() order that matches wins; later ones are not consulted.
        for (const auto& route : fakeRoutes()) {
            if (!matches(route, method, recorded.path))
                continue;
            recorded.route = route.name;
            auto& queue = scripts[route.name];
            if (!queue.empty()) {
                answer = queue.front();
                queue.pop_front();
            } else if (const auto responder = responders.find(route.name); responder != responders.end()) {
                answer = responder->second(recorded);
            } else {
                answer = answers[route.name];
            }
            break;
        }
        // The ID-token check runs on whichever answer was chosen, scripted or standing, against
        // the configured account project.
        if (answer.forSignedInUser) {
            if (const auto problem = idTokenProblem(recorded, accountProject))
                answer = notSignedIn(*problem);
        }
        // A body built by makeBody is built now, when the request arrives, not when a delayed
        // answer goes out.
        if (answer.makeBody)
            answer.body = answer.makeBody();
        // The log and listener see the request before its answer is sent, even when that answer is
        // delayed.
        log.push_back(recorded);
        if (listener)
            listener(recorded, answer);

        // The client may have gone by the time a late answer is due; the responder then writes
        // nothing.
        mostWaiting = std::max(mostWaiting, ++waiting);
        // The answer and the responder are captured by value, so the later changes a test makes to
        // settings do not touch an answer that is already scheduled.
        const auto respond = [this, responder, answer] {
            --waiting;
            if (answer.dropConnection) {
                responder.drop();
                return;
            }
            if (answer.trickle.count() > 0) {
                responder.writeHead(httpHead(answer));
                trickle(responder, answer.body, 0, answer.trickle);
            } else {
                responder.answer(httpHead(answer), QByteArray::fromStdString(answer.body));
            }
        };
        // A timer, not a sleep: the other connections are served meanwhile.
        if (const auto wait = answer.delay + latency; wait.count() > 0)
            QTimer::singleShot(wait, &timers, respond);
        else
            respond();
    }
};

FakeBackend::FakeBackend(std::uint16_t port) : server_(std::make_unique<Server>(port)) {}

FakeBackend::~FakeBackend() = default;

std::uint16_t FakeBackend::port() const
{
    return server_->http.port();
}

std::string FakeBackend::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(port());
}

// Appends to the route's queue; serve uses up one queued answer per matching request before
// falling back to a responder or to the standing answer.
void FakeBackend::script(const std::string& route, std::vector<ScriptedAnswer> answers)
{
    server_->requireRoute(route);
    auto& queue = server_->scripts[route];
    for (auto& answer : answers)
        queue.push_back(std::move(answer));
}

// Replaces the standing answer used once the queue is empty and no responder is set.
void FakeBackend::setAnswer(const std::string& route, ScriptedAnswer answer)
{
    server_->requireRoute(route);
    server_->answers[route] = std::move(answer);
}

void FakeBackend::setAccountProject(std::string project)
{
    server_->accountProject = std::move(project);
}

void FakeBackend::setUnknownRouteAnswer(ScriptedAnswer answer)
{
    server_->unknownRouteAnswer = std::move(answer);
}

// A responder takes precedence over the standing answer but not over queued scripted answers.
void FakeBackend::answerWith(const std::string& route,
                             std::function<ScriptedAnswer(const RecordedRequest&)> responder)
{
    server_->requireRoute(route);
    server_->responders[route] = std::move(responder);
}

void FakeBackend::setLatency(std::chrono::milliseconds latency)
{
    server_->latency = latency;
}

// The high-water mark of answers pending together, raised only by serve and never reset here.
int FakeBackend::mostRequestsAtOnce() const
{
    return server_->mostWaiting;
}

const std::vector<RecordedRequest>& FakeBackend::requests() const
{
    return server_->log;
}

// Empties the log only; mostWaiting and the queued scripts stay as they are.
void FakeBackend::clearRequests()
{
    server_->log.clear();
}

// Replaces any earlier listener; it is called once per request with the final answer, after the
// token check.
void FakeBackend::onRequest(std::function<void(const RecordedRequest&, const ScriptedAnswer&)> listener)
{
    server_->listener = std::move(listener);
}

} // namespace tandrel::fakebackend
