#include "analyticspeer/AnalyticsPeer.h"
#include "core/analytics/AnalyticsRouteObserver.h"
#include "core/analytics/AnalyticsService.h"
#include "core/analytics/FirebaseAnalyticsProvider.h"
#include "core/analytics/MeasurementLimits.h"
#include "core/analytics/MeasurementProtocolClient.h"
#include "core/analytics/ScreenClasses.h"
#include "peers/PeerHttpServer.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QPointer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

namespace tandrel {
namespace {

using analyticspeer::AnalyticsPeer;
using analyticspeer::ReceivedHit;

const std::string kAppId = "1:1234567890:android:0123456789abcdef";
const std::string kSecret = "peer-secret-XYZ";
const std::string kInstance = "0123456789abcdef0123456789abcdef";

MeasurementProtocolOptions optionsFor(const std::string& url, std::chrono::milliseconds batchDelay)
{
    MeasurementProtocolOptions options;
    options.url = url;
    options.firebaseAppId = kAppId;
    options.apiSecret = kSecret;
    options.batchDelay = batchDelay;
    return options;
}

MeasurementProtocolOptions optionsFor(const AnalyticsPeer& peer)
{
    return optionsFor(peer.url(), std::chrono::milliseconds(20));
}

std::size_t eventCount(const AnalyticsPeer& peer)
{
    std::size_t count = 0;
    for (const auto& hit : peer.hits())
        count += hit.events().size();
    return count;
}

// A collection endpoint that takes each request and holds its answer until the test releases it.
class HeldAnswers : public QAbstractHttpServer {
public:
    HeldAnswers() { port_ = listen(QHostAddress(QHostAddress::LocalHost), 0); }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/mp/collect"; }
    const std::vector<ReceivedHit>& requests() const { return requests_; }
    std::size_t held() const { return held_.size(); }
    // Called as each request arrives, its answer held.
    std::function<void()> onRequest;

    void release()
    {
        for (const auto& socket : held_)
            if (socket)
                socket->write("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n");
        held_.clear();
    }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        ReceivedHit hit;
        hit.body = request.body().toStdString();
        hit.json = json::tryParse(hit.body).value_or(Json());
        requests_.push_back(std::move(hit));
        held_.emplace_back(socket);
        if (onRequest)
            onRequest();
        return true;
    }

    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
    quint16 port_ = 0;
    std::vector<ReceivedHit> requests_;
    std::vector<QPointer<QTcpSocket>> held_;
};

MeasurementProtocolOptions optionsFor(const HeldAnswers& service)
{
    return optionsFor(service.url(), std::chrono::hours(1));
}

// A collection endpoint that answers each request at once from a thread of its own, so requests
// are taken and answered while the test's loop is not running. It counts the events it took.
class AnsweringCollector : public QThread {
public:
    AnsweringCollector()
    {
        start();
        ready_.acquire();
    }
    ~AnsweringCollector() override
    {
        quit();
        wait();
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/mp/collect"; }
    std::size_t events() const { return events_; }
    // Once none is open, every byte the client wrote has been read.
    int openConnections() const { return openConnections_; }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress(QHostAddress::LocalHost), 0);
        port_ = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                ++openConnections_;
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    --openConnections_;
                    socket->deleteLater();
                });
                peers::readRequests(socket, peers::bodyBound::analytics,
                                    [this](const peers::PeerRequest& request, const peers::PeerResponder& responder) {
                                        ReceivedHit hit;
                                        hit.json = json::tryParse(request.body).value_or(Json());
                                        events_ += hit.events().size();
                                        responder.answer("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n", {});
                                    });
            }
        });
        ready_.release();
        exec();
    }

private:
    QSemaphore ready_;
    std::atomic<quint16> port_{0};
    std::atomic<std::size_t> events_{0};
    std::atomic<int> openConnections_{0};
};

// The events the exit warning called dropped; 0 when it named none.
std::size_t droppedAtExit(const test::LogCapture& log)
{
    static const std::string warning = "Analytics events still unsent at exit are dropped: ";
    const std::string text = log.text();
    const auto at = text.find(warning);
    return at == std::string::npos ? 0 : std::stoul(text.substr(at + warning.size()));
}

struct LimitCase {
    const char* label;
    std::string name;
    Json parameters;
    bool accepted;
};

TEST(MeasurementLimits, NamesAndValuesPastTheDocumentedLimitsAreRefused)
{
    Json many = Json::object();
    for (int i = 0; i < 26; ++i)
        many["p" + std::to_string(i)] = i;
    Json twentyFive = many;
    twentyFive.erase("p25");
    const std::string hundredNotes = [] {
        std::string text;
        for (int i = 0; i < 100; ++i)
            text += "\xE2\x99\xAA"; // 100 characters, 300 bytes
        return text;
    }();
    const std::vector<LimitCase> cases{
        {"a plain event", "screen_view", Json{{"screen_class", "TalkScreen"}, {"screen_name", "talk"}}, true},
        {"a name of 40", std::string(40, 'a'), Json::object(), true},
        {"a name of 41", std::string(41, 'a'), Json::object(), false},
        {"a name starting with a digit", "1st_event", Json::object(), false},
        {"a name with a dash", "screen-view", Json::object(), false},
        {"an empty name", "", Json::object(), false},
        {"a reserved name", "session_start", Json::object(), false},
        {"a reserved prefix", "firebase_thing", Json::object(), false},
        {"a parameter name of 41", "e", Json{{std::string(41, 'p'), 1}}, false},
        {"a parameter with a reserved prefix", "e", Json{{"ga_source", "x"}}, false},
        {"a value of 100 characters", "e", Json{{"v", hundredNotes}}, true},
        {"a value of 101 characters", "e", Json{{"v", hundredNotes + "x"}}, false},
        {"25 parameters", "e", twentyFive, true},
        {"26 parameters", "e", many, false},
        {"a list value", "e", Json{{"v", Json::array({1})}}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!measurement::eventProblem(c.name, c.parameters), c.accepted) << c.label;
}

TEST(MeasurementProtocolClient, EventsReachTheServiceInItsWireFormat)
{
    AnalyticsPeer peer(kAppId, kSecret);
    test::LogCapture log;
    MeasurementProtocolClient client(optionsFor(peer), kInstance);
    ASSERT_TRUE(client.send("login", Json{{"method", "google"}}, std::string("uid-1")));
    ASSERT_TRUE(client.send("app_open", Json::object(), std::nullopt));
    ASSERT_TRUE(test::waitUntil([&] { return peer.hits().size() == 2; }));

    for (const auto& hit : peer.hits())
        EXPECT_TRUE(hit.problems.empty()) << testing::PrintToString(hit.problems);
    EXPECT_EQ(peer.hits()[0].json["app_instance_id"], kInstance);
    EXPECT_EQ(peer.hits()[0].json["user_id"], "uid-1");
    EXPECT_FALSE(peer.hits()[1].json.contains("user_id"));
    EXPECT_EQ(peer.hits()[0].events(), (std::vector<std::pair<std::string, Json>>{{"login", Json{{"method", "google"}}}}));
    test::processEvents();
    EXPECT_FALSE(log.contains(kSecret)) << "the secret stays out of the log";
}

TEST(MeasurementProtocolClient, AnEventPastTheLimitsIsRefusedBeforeSending)
{
    AnalyticsPeer peer(kAppId, kSecret);
    test::LogCapture log;
    MeasurementProtocolClient client(optionsFor(peer), kInstance);
    EXPECT_FALSE(client.send("this_event_name_is_far_longer_than_forty_chars", Json::object(), std::nullopt));
    EXPECT_FALSE(client.send("ok", Json{{"v", std::string(101, 'x')}}, std::nullopt));
    EXPECT_TRUE(client.send("ok", Json{{"v", std::string(100, 'x')}}, std::nullopt));
    ASSERT_TRUE(test::waitUntil([&] { return peer.hits().size() == 1; }));
    test::processEvents();
    EXPECT_EQ(peer.hits().size(), 1u);
    EXPECT_TRUE(peer.hits()[0].problems.empty());
    EXPECT_EQ(log.countLinesStartingWith("Analytics event "), 2) << log.text();
}

// Events close together share requests: at most 25 each, one user each, in the order sent; what is
// still gathered goes with the exit flush.
TEST(MeasurementProtocolClient, EventsCloseTogetherShareRequestsWithinTheLimits)
{
    AnalyticsPeer peer(kAppId, kSecret);
    auto options = optionsFor(peer);
    options.batchDelay = std::chrono::hours(1);
    {
        MeasurementProtocolClient client(options, kInstance);
        for (int i = 0; i < 30; ++i)
            ASSERT_TRUE(client.send("step", Json{{"n", i}}, std::string("uid-1")));
        ASSERT_TRUE(test::waitUntil([&] { return peer.hits().size() == 1; })); // 25 go at once
        ASSERT_TRUE(client.send("step", Json{{"n", 30}}, std::nullopt)); // another user: the 5 go
        ASSERT_TRUE(test::waitUntil([&] { return peer.hits().size() == 2; }));
        ASSERT_TRUE(client.send("step", Json{{"n", 31}}, std::nullopt));
        test::processEvents();
        EXPECT_EQ(peer.hits().size(), 2u) << "the last two wait for the delay";
        EXPECT_TRUE(client.flushAtExit(std::chrono::seconds(30)));
    }
    ASSERT_EQ(peer.hits().size(), 3u);

    std::vector<int> order;
    std::vector<std::size_t> sizes;
    for (const auto& hit : peer.hits()) {
        EXPECT_TRUE(hit.problems.empty()) << testing::PrintToString(hit.problems);
        sizes.push_back(hit.events().size());
        for (const auto& [name, params] : hit.events())
            order.push_back(params["n"].get<int>());
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{25, 5, 2}));
    EXPECT_EQ(peer.hits()[1].json["user_id"], "uid-1");
    EXPECT_FALSE(peer.hits()[2].json.contains("user_id"));
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(order.at(static_cast<std::size_t>(i)), i);
}

// At exit the service's providers send what they gathered and the call returns once the service
// answered: nothing runs after it.
TEST(MeasurementProtocolClient, TheExitFlushSendsWhatIsGatheredBeforeItReturns)
{
    AnalyticsPeer peer(kAppId, kSecret);
    test::LogCapture log;
    auto options = optionsFor(peer);
    options.batchDelay = std::chrono::hours(1);
    auto client = std::make_shared<MeasurementProtocolClient>(options, kInstance);
    AnalyticsService service({std::make_shared<FirebaseAnalyticsProvider>(client)});
    test::run(service.logAppOpen());
    test::run(service.screenOpened("signUp", "AuthSingUpScreen"));
    test::processEvents();
    ASSERT_TRUE(peer.hits().empty()) << "gathered, waiting for the delay";

    EXPECT_TRUE(service.flushAtExit(std::chrono::seconds(30)));

    ASSERT_EQ(peer.hits().size(), 1u) << "there when the flush returns";
    EXPECT_EQ(peer.hits()[0].events().size(), 2u);
    EXPECT_EQ(peer.hits()[0].events().at(1).first, "screen_opened");
    EXPECT_TRUE(client->isIdle());
    EXPECT_FALSE(log.contains("Analytics events still")) << log.text();
}

// Screens still close while the program ends: what they report during the exit's wait goes at
// once instead of waiting for company, and the wait lasts until it is answered too.
TEST(MeasurementProtocolClient, EventsGatheredWhileTheExitFlushWaitsGoAtOnce)
{
    AnalyticsPeer peer(kAppId, kSecret);
    test::LogCapture log;
    auto options = optionsFor(peer);
    options.batchDelay = std::chrono::hours(1);
    MeasurementProtocolClient client(options, kInstance);
    // Each request the service takes brings more, before its answer: two in one turn, then one.
    peer.onHit([&](const ReceivedHit&) {
        if (peer.hits().size() == 1) {
            client.send("screen_closed", Json{{"n", 1}}, std::string("uid-1"));
            client.send("screen_view", Json{{"n", 2}}, std::string("uid-1"));
        } else if (peer.hits().size() == 2) {
            client.send("screen_closed", Json{{"n", 3}}, std::nullopt);
        }
    });
    ASSERT_TRUE(client.send("app_open", Json{{"n", 0}}, std::string("uid-1")));

    EXPECT_TRUE(client.flushAtExit(std::chrono::seconds(30)));

    std::vector<std::size_t> sizes;
    std::vector<int> order;
    for (const auto& hit : peer.hits()) {
        EXPECT_TRUE(hit.problems.empty()) << testing::PrintToString(hit.problems);
        sizes.push_back(hit.events().size());
        for (const auto& [name, params] : hit.events())
            order.push_back(params["n"].get<int>());
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 2, 1})) << "one turn's events share a request";
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(client.isIdle());
    EXPECT_FALSE(log.contains("Analytics events still")) << log.text();
}

// The exit lasts as long as the last answer and no longer: with its bound minutes away, the flush
// is still waiting while the service holds its answers (the test's steps run inside it), and it
// returns, with everything answered, once they are released.
TEST(MeasurementProtocolClient, TheExitFlushWaitsForTheLastAnswerAndEndsWithIt)
{
    HeldAnswers service;
    test::LogCapture log;
    MeasurementProtocolClient client(optionsFor(service), kInstance);
    bool flushReturned = false;
    bool releasedWhileWaiting = false;
    service.onRequest = [&] {
        if (service.requests().size() == 1) {
            // Gathered while the first answer is held.
            client.send("screen_closed", Json::object(), std::nullopt);
            return;
        }
        QTimer::singleShot(0, &service, [&] {
            releasedWhileWaiting = !flushReturned && !client.isIdle();
            service.release();
        });
    };
    ASSERT_TRUE(client.send("app_open", Json::object(), std::string("uid-1")));

    const bool answered = client.flushAtExit(std::chrono::minutes(2));
    flushReturned = true;

    EXPECT_TRUE(answered) << log.text();
    EXPECT_TRUE(releasedWhileWaiting) << "the answers were released while the flush waited";
    ASSERT_EQ(service.requests().size(), 2u);
    EXPECT_EQ(service.requests()[1].events().at(0).first, "screen_closed");
    EXPECT_EQ(service.held(), 0u);
    EXPECT_TRUE(client.isIdle());
    EXPECT_FALSE(log.contains("Analytics events still")) << log.text();
}

struct LeftAtExitCase {
    const char* label;
    std::vector<std::optional<std::string>> users; // one event each, in order; a change of user starts a request
    std::size_t held;                              // requests the service takes and does not answer
    std::size_t unsent;                            // events in requests waiting to go out
    std::vector<std::string> warnings;
};

// What the exit gives up on is named as it is: events that never went out, or requests that went
// out and were not answered, with their counts.
TEST(MeasurementProtocolClient, TheExitWarningNamesWhatIsLeft)
{
    const std::string uid = "uid-1";
    const std::vector<LeftAtExitCase> cases{
        {"one request without an answer",
         {uid, uid},
         1,
         0,
         {"Analytics events still without an answer at exit: 1 request (2 events) went out, their answers are not "
          "awaited"}},
        // Six requests are open at once, one a connection; the seventh waits its turn.
        {"six requests without an answer, a seventh waiting its turn",
         {uid, std::nullopt, uid, std::nullopt, uid, std::nullopt, uid},
         6,
         1,
         {"Analytics events still unsent at exit are dropped: 1 event",
          "Analytics events still without an answer at exit: 6 requests (6 events) went out, their answers are not "
          "awaited"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        HeldAnswers service;
        test::LogCapture log;
        MeasurementProtocolClient client(optionsFor(service), kInstance);
        for (const auto& user : c.users)
            ASSERT_TRUE(client.send("screen_closed", Json::object(), user));
        client.flush();
        const auto reached = [&] {
            const auto left = client.backlog();
            return service.held() == c.held && left.unansweredRequests == c.held && left.unsentEvents == c.unsent;
        };
        ASSERT_TRUE(test::waitUntil(reached, std::chrono::seconds(30)))
            << "held " << service.held() << ", unanswered " << client.backlog().unansweredRequests << ", unsent "
            << client.backlog().unsentEvents;

        EXPECT_FALSE(client.flushAtExit(std::chrono::milliseconds(100)));

        EXPECT_EQ(log.countLinesStartingWith("Analytics events still"), static_cast<int>(c.warnings.size()))
            << log.text();
        for (const auto& warning : c.warnings)
            EXPECT_TRUE(log.contains(warning)) << warning << "\n" << log.text();

        // What the warning called dropped never goes out, though the loop turns on (the traces'
        // flush) and the requests before it are answered.
        service.release();
        EXPECT_TRUE(test::waitUntil([&] { return client.isIdle(); }, std::chrono::seconds(30)))
            << "held " << service.held() << ", unanswered " << client.backlog().unansweredRequests << ", unsent "
            << client.backlog().unsentEvents;
        for (int turn = 0; turn < 20; ++turn)
            test::processEvents();
        EXPECT_EQ(service.requests().size(), c.held);
    }
}

// The network writes a request from its own thread at any moment once it is handed over, whatever
// the client has heard of it: at the exit flush's bound, only events never handed over may be
// called dropped. With a screen reporting on every turn of the loop while the flush waits and a
// service answering at once, each event taken reaches the service or is called dropped, never both.
TEST(MeasurementProtocolClient, EventsTheExitWarningCallsDroppedNeverReachTheService)
{
    const std::vector<std::chrono::milliseconds> bounds{std::chrono::milliseconds(0), std::chrono::milliseconds(20),
                                                        std::chrono::milliseconds(100)};
    for (int round = 0; round < 24; ++round) {
        const auto bound = bounds[static_cast<std::size_t>(round) % bounds.size()];
        SCOPED_TRACE("round " + std::to_string(round) + ", bound " + std::to_string(bound.count()) + " ms");
        AnsweringCollector collector;
        test::LogCapture log;
        auto client = std::make_unique<MeasurementProtocolClient>(
            optionsFor(collector.url(), std::chrono::hours(1)), kInstance);
        std::size_t taken = 0;
        const auto report = [&] {
            if (client->send("screen_closed", Json{{"n", taken}}, std::nullopt))
                ++taken;
        };
        report();
        QTimer everyTurn;
        everyTurn.setInterval(0);
        QObject::connect(&everyTurn, &QTimer::timeout, report);
        everyTurn.start();

        client->flushAtExit(bound);
        everyTurn.stop();

        // The loop turns on (the traces' flush) until what went out is answered; then the client
        // goes, and the service reads what was on the wire to the end.
        ASSERT_TRUE(test::waitUntil([&] { return client->isIdle(); }, std::chrono::seconds(30)));
        client.reset();
        ASSERT_TRUE(test::waitUntil([&] { return collector.openConnections() == 0; }, std::chrono::seconds(30)));

        EXPECT_LE(log.countLinesStartingWith("Analytics events still unsent at exit are dropped"), 1) << log.text();
        EXPECT_EQ(collector.events() + droppedAtExit(log), taken)
            << collector.events() << " reached the service, " << droppedAtExit(log) << " called dropped";
    }
}

// The client's end runs no event loop, whatever it still holds: work queued on the loop (a
// suspended coroutine's resumption, a late reply) stays queued while the services go.
TEST(MeasurementProtocolClient, ItsEndWithEventsPendingRunsNoEventLoop)
{
    AnalyticsPeer peer(kAppId, kSecret);
    test::LogCapture log;
    auto options = optionsFor(peer);
    options.batchDelay = std::chrono::hours(1);
    auto client = std::make_unique<MeasurementProtocolClient>(options, kInstance);
    ASSERT_TRUE(client->send("login", Json{{"method", "password"}}, std::string("uid-1")));
    ASSERT_TRUE(client->send("app_open", Json::object(), std::nullopt)); // another user: the login goes
    ASSERT_FALSE(client->isIdle()) << "one request open, one event gathered";

    bool loopRan = false;
    QTimer::singleShot(0, [&loopRan] { loopRan = true; });
    client.reset();
    EXPECT_FALSE(loopRan) << "the end ran the event loop";
    EXPECT_TRUE(log.contains("Analytics events still gathered are dropped")) << log.text();
    test::processEvents();
    EXPECT_TRUE(loopRan);
}

// After the analytics' exit flush the program still runs a while (the traces are sent, the views
// torn down) and screens may still report: each such event reaches the service before the client
// ends, or the end's warning counts it. None goes unnamed.
TEST(MeasurementProtocolClient, EventsAfterTheExitFlushReachTheServiceOrAreCounted)
{
    struct Case {
        const char* label;
        bool loopTurns; // the traces' flush runs the loop; the views' teardown does not
    };
    const std::vector<Case> cases{{"while the traces are sent", true}, {"while the views are torn down", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        AnalyticsPeer peer(kAppId, kSecret);
        test::LogCapture log;
        auto options = optionsFor(peer);
        options.batchDelay = std::chrono::hours(1);
        auto client = std::make_shared<MeasurementProtocolClient>(options, kInstance);
        auto provider = std::make_shared<FirebaseAnalyticsProvider>(client);
        AnalyticsService service({provider});
        test::run(service.logAppOpen());
        ASSERT_TRUE(service.flushAtExit(std::chrono::seconds(30)));
        ASSERT_EQ(eventCount(peer), 1u);

        client->send("screen_closed", Json{{"n", 1}}, std::nullopt);
        client->send("screen_view", Json{{"n", 2}}, std::nullopt);
        if (c.loopTurns)
            for (int turn = 0; turn < 20; ++turn)
                test::processEvents();
        const std::size_t reached = eventCount(peer) - 1;
        provider->dropClient();
        client.reset();

        const std::size_t dropped = 2 - reached;
        if (dropped > 0) {
            EXPECT_TRUE(log.contains("Analytics events still unsent at exit are dropped: " + std::to_string(dropped)
                                     + (dropped == 1 ? " event" : " events")))
                << reached << " reached the service\n"
                << log.text();
        }
    }
}

TEST(MeasurementProtocolClient, TheInstanceIdIsMadeOnceAndKept)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("analytics/instance").toStdString();
    const std::string first = appInstanceIdAt(path);
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(appInstanceIdAt(path), first);
}

// Route changes through the observer and the service: each screen view names the screen class of
// its route, with the defaults and the user merged in.
TEST(MeasurementProtocolClient, RouteChangesArriveAsScreenViewsWithTheirScreenClasses)
{
    AnalyticsPeer peer(kAppId, kSecret);
    auto provider = std::make_shared<FirebaseAnalyticsProvider>(
        std::make_shared<MeasurementProtocolClient>(optionsFor(peer), kInstance));
    AnalyticsService service({provider});
    test::run(service.setDefaultParameters(Json{{"app_version", "1.2.0"}}));
    test::run(service.setUserId(std::string("uid-9")));
    AnalyticsRouteObserver observer(service);
    const auto route = [](const char* name) { return AnalyticsRoute{std::string(name), screenClassOfRoute(std::string(name))}; };
    observer.didPush(route("auth"), std::nullopt);
    observer.didReplace(route("talk"), route("auth"));
    ASSERT_TRUE(test::waitUntil([&] { return eventCount(peer) >= 4; }));
    test::processEvents();

    std::vector<std::pair<std::string, std::string>> screenViews; // class, name
    for (const auto& hit : peer.hits()) {
        EXPECT_TRUE(hit.problems.empty()) << testing::PrintToString(hit.problems);
        EXPECT_EQ(hit.json["user_id"], "uid-9");
        for (const auto& [name, params] : hit.events()) {
            EXPECT_EQ(params["app_version"], "1.2.0") << name;
            if (name == "screen_view")
                screenViews.emplace_back(params["screen_class"], params["screen_name"]);
        }
    }
    EXPECT_EQ(screenViews, (std::vector<std::pair<std::string, std::string>>{{"AuthLoginScreen", "auth"},
                                                                             {"TalkScreen", "talk"}}));
}

TEST(ScreenClasses, EveryRouteHasItsScreenAndAnUnknownOneIsAPage)
{
    EXPECT_EQ(screenClassOfRoute(std::string("talk")), "TalkScreen");
    EXPECT_EQ(screenClassOfRoute(std::string("audioSettings")), "SettingsAudioScreen");
    EXPECT_EQ(screenClassOfRoute(std::string("nowhere")), "Page");
    EXPECT_EQ(screenClassOfRoute(std::nullopt), "Page");
}

} // namespace
} // namespace tandrel
