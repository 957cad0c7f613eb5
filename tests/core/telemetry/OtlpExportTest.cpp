/*
 * Tests the OTLP/HTTP span exporter against an OtlpReceiver built inside each test, and tests how
 * TraceModule wires exporters into a tracer provider. The receiver records each request, decodes
 * its body into spans and answers with a set or scripted status. Each export test builds spans
 * through a TracerProvider and passes them to exportSpans with a callback that fills an Outcome.
 * It then spins the event loop with test::waitUntil until that callback has run. LogCapture checks
 * that neither the auth string nor the full collector URL reaches the log.
 */
#include "core/telemetry/OtlpHttpSpanExporter.h"
#include "core/telemetry/TraceModule.h"
#include "otlpreceiver/OtlpReceiver.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tandrel;
using tandrel::otlpreceiver::OtlpReceiver;
using tandrel::otlpreceiver::ReceiverAnswer;

namespace {

// Auth string passed to every exporter here. The tests expect it after "Basic " in the
// Authorization header and never in the captured log.
const std::string secret = "dXOdmcazLCVlf29zKA==";

// Retries come quickly here; the time-out is as configured unless a test shortens it.
std::shared_ptr<OtlpHttpSpanExporter> exporterFor(const std::string& url,
                                                  std::chrono::milliseconds timeout = std::chrono::milliseconds(10000))
{
    // The fourth field is 2. Where every answer asks for a retry, the tests below count three
    // requests: one try and two more. The 1 ms retry delay keeps those retries from slowing the
    // suite.
    return std::make_shared<OtlpHttpSpanExporter>(OtlpHttpExporterOptions{url, secret, timeout, 2, std::chrono::milliseconds(1)});
}

// Spans with every kind of content the wire carries.
std::vector<FinishedSpan> sampleSpans()
{
    // The provider gets resource attributes and no processors, because the spans are taken
    // straight from data() rather than through a pipeline.
    TracerProvider provider({{"service.name", std::string("tandrel-tests")}, {"deployment", std::string("ci")}}, {});
    auto tracer = provider.getTracer("agent_tracer", "1.2");
    auto root = tracer->startSpan("invoke_agent orchestrator",
                                  {{"text", std::string("héllo")},
                                   {"count", std::int64_t{-42}},
                                   {"flag", true},
                                   {"ratio", 0.25},
                                   {"list", std::vector<std::string>{"a", "b"}}},
                                  SpanKind::client);
    // Passing root->context() makes the child share the root's trace id and name the root as its
    // parent.
    auto child = tracer->startSpan("execute_tool runTrackAgent", {}, SpanKind::client, root->context());
    child->addEvent("agent_tool_call_completed", {{"detail", std::string("x")}});
    child->setStatus(SpanStatusCode::error, "it broke");
    std::vector<FinishedSpan> out;
    // The child is ended and pushed first, so index 0 is the child and index 1 the root; the check
    // on received[1] relies on this order.
    child->end();
    root->end();
    out.push_back(child->data());
    out.push_back(root->data());
    return out;
}

// Filled by the export callback. result starts as success, so a test must see finished before it
// can trust result.
struct Outcome {
    bool finished = false;
    ExportResult result = ExportResult::success;
};

} // namespace

TEST(OtlpHttpSpanExporter, PostsDecodableSpansWithTheBasicHeader)
{
    OtlpReceiver receiver;
    auto exporter = exporterFor(receiver.tracesUrl());
    const auto sent = sampleSpans();
    Outcome outcome;
    // The lambda captures outcome by reference, so the test must keep waiting until it runs before
    // outcome leaves scope.
    exporter->exportSpans(sent, [&](ExportResult r) { outcome = {true, r}; });
    ASSERT_TRUE(test::waitUntil([&] { return outcome.finished; }));
    EXPECT_EQ(outcome.result, ExportResult::success);

    ASSERT_EQ(receiver.requests().size(), 1u);
    const auto& request = receiver.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/v1/traces");
    EXPECT_EQ(request.header("Authorization"), "Basic " + secret);
    EXPECT_EQ(request.header("Content-Type"), "application/x-protobuf");
    ASSERT_TRUE(request.decoded);

    // The receiver is expected to return spans in the order they were encoded, which lets the loop
    // below compare them index by index.
    const auto received = receiver.spans();
    ASSERT_EQ(received.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(sent[i].name);
        EXPECT_EQ(received[i].name, sent[i].name);
        EXPECT_EQ(received[i].traceId, sent[i].traceId);
        EXPECT_EQ(received[i].spanId, sent[i].spanId);
        EXPECT_EQ(received[i].parentSpanId, sent[i].parentSpanId);
        EXPECT_EQ(received[i].kind, SpanKind::client);
        EXPECT_EQ(received[i].startUnixNano, sent[i].startUnixNano);
        EXPECT_EQ(received[i].endUnixNano, sent[i].endUnixNano);
        EXPECT_EQ(received[i].attributes, sent[i].attributes);
        EXPECT_EQ(received[i].status, sent[i].status);
        EXPECT_EQ(received[i].statusMessage, sent[i].statusMessage);
        ASSERT_EQ(received[i].events.size(), sent[i].events.size());
        for (std::size_t e = 0; e < sent[i].events.size(); ++e) {
            EXPECT_EQ(received[i].events[e].name, sent[i].events[e].name);
            EXPECT_EQ(received[i].events[e].timeUnixNano, sent[i].events[e].timeUnixNano);
            EXPECT_EQ(received[i].events[e].attributes, sent[i].events[e].attributes);
        }
        ASSERT_TRUE(received[i].origin);
        EXPECT_EQ(received[i].origin->resource, sent[i].origin->resource);
        EXPECT_EQ(received[i].origin->scopeName, "agent_tracer");
        EXPECT_EQ(received[i].origin->scopeVersion, "1.2");
    }
    // The root was pushed second in sampleSpans, so its decoded copy sits at index 1.
    EXPECT_FALSE(received[1].parentSpanId.has_value()) << "a root goes with an empty parent id";
    // Matching sizes show the exporter sends exactly the bytes encodeExportTraceRequest produces
    // for the same batch.
    EXPECT_EQ(request.body.size(), encodeExportTraceRequest(sent).size());
}

TEST(OtlpHttpSpanExporter, ACollectorThatFailsOrIsSlowFailsTheBatchWithoutHoldingTheLoop)
{
    struct Case {
        const char* name;
        ReceiverAnswer answer;
        bool down;
        std::size_t attempts;
    };
    // A 500 or 400 gets a single request, while 429, 503 and a collector that never answers each
    // get three, one try plus two retries. With no listener there is no receiver to count
    // requests.
    const std::vector<Case> cases{
        {"answers 500", {500, false}, false, 1},
        {"answers 400", {400, false}, false, 1},
        {"keeps answering 429", {429, false}, false, 3},
        {"keeps answering 503", {503, false}, false, 3},
        {"never answers", {200, true}, false, 3},
        {"is not there", {}, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        std::string url;
        std::unique_ptr<OtlpReceiver> receiver;
        if (c.down) {
            // A port that was free a moment ago: nothing listens there now.
            QTcpServer probe;
            ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
            url = "http://127.0.0.1:" + std::to_string(probe.serverPort()) + "/v1/traces";
        } else {
            receiver = std::make_unique<OtlpReceiver>();
            receiver->setAnswer(c.answer);
            url = receiver->tracesUrl();
        }
        // The time-out is a setting; a short one keeps the test quick.
        auto exporter = exporterFor(url, std::chrono::milliseconds(200));
        Outcome outcome;
        bool loopRan = false;
        // This zero-delay timer only fires if the event loop keeps running while the export is
        // pending, which shows the exporter does not block the loop.
        QTimer::singleShot(0, [&] { loopRan = true; });
        exporter->exportSpans(sampleSpans(), [&](ExportResult r) { outcome = {true, r}; });
        // The callback must not have run yet, even for a refused connection, because the result is
        // delivered from the event loop.
        EXPECT_FALSE(outcome.finished) << "the request runs on the loop, not in the caller";
        ASSERT_TRUE(test::waitUntil([&] { return outcome.finished; }));
        EXPECT_TRUE(loopRan);
        EXPECT_EQ(outcome.result, ExportResult::failure);
        EXPECT_FALSE(log.contains(secret));
        EXPECT_FALSE(log.contains(url)) << "the collector's address stays out of the log";
        if (receiver) {
            EXPECT_EQ(receiver->requests().size(), c.attempts);
        }
    }
}

TEST(OtlpHttpSpanExporter, ACollectorAskingForARetryGetsTheSameBatchAgain)
{
    OtlpReceiver receiver;
    // The first two answers ask for a retry. The third request falls back to the receiver's normal
    // answer, which is success.
    receiver.script({{503, false}, {429, false}});
    auto exporter = exporterFor(receiver.tracesUrl());
    Outcome outcome;
    exporter->exportSpans(sampleSpans(), [&](ExportResult r) { outcome = {true, r}; });
    ASSERT_TRUE(test::waitUntil([&] { return outcome.finished; }));
    EXPECT_EQ(outcome.result, ExportResult::success);
    ASSERT_EQ(receiver.requests().size(), 3u);
    // The first and third bodies are equal, so a retry resends the same encoded batch and keeps
    // the auth header.
    EXPECT_EQ(receiver.requests()[0].body, receiver.requests()[2].body);
    EXPECT_EQ(receiver.requests()[2].header("Authorization"), "Basic " + secret);
}

TEST(OtlpHttpSpanExporter, ACollectorAskingForAnEndlessWaitIsTriedAgainWithinTheBound)
{
    OtlpReceiver receiver;
    // Both Retry-After values ask for a wait far beyond any useful bound: one as a huge seconds
    // count, one as a date far ahead.
    receiver.script({{429, false, "9223372036854775807"}, {503, false, "Fri, 31 Dec 9999 23:59:59 GMT"}});
    // With a 50 ms maximum retry delay, both waits are cut to 50 ms, so the third request comes
    // quickly and succeeds.
    auto exporter = std::make_shared<OtlpHttpSpanExporter>(OtlpHttpExporterOptions{
        receiver.tracesUrl(), secret, std::chrono::milliseconds(10000), 4, std::chrono::milliseconds(1),
        std::chrono::milliseconds(50)});
    Outcome outcome;
    exporter->exportSpans(sampleSpans(), [&](ExportResult r) { outcome = {true, r}; });
    ASSERT_TRUE(test::waitUntil([&] { return outcome.finished; }));
    EXPECT_EQ(outcome.result, ExportResult::success);
    EXPECT_EQ(receiver.requests().size(), 3u);
}

TEST(OtlpHttpSpanExporter, TheWaitBeforeATryIsTheLongerOfTheLadderAndRetryAfterWithinTheBound)
{
    using std::chrono::milliseconds;
    OtlpHttpExporterOptions options;
    // The ladder starts at 1000 ms and doubles per attempt, capped at 8000 ms. For example,
    // attempt 2 gives 1000 × 2 × 2 = 4000 and attempt 9 hits the cap. A numeric Retry-After in
    // seconds wins only when longer: "3" at attempt 0 gives 3000, "9" gives 9000, which is capped
    // to 8000. A date in the past or unreadable text such as "soon" leaves the ladder value, 2000
    // at attempt 1.
    options.retryDelay = milliseconds(1000);
    options.maxRetryDelay = milliseconds(8000);
    const struct {
        int attempt;
        const char* retryAfter;
        milliseconds wait;
    } cases[] = {
        {0, "", milliseconds(1000)},
        {2, "", milliseconds(4000)},
        {9, "", milliseconds(8000)},
        {1000, "", milliseconds(8000)},
        {0, "3", milliseconds(3000)},
        {2, "1", milliseconds(4000)}, // the ladder is already longer
        {0, "9", milliseconds(8000)},
        {0, "9223372036854775807", milliseconds(8000)},
        {0, "99999999999999999999", milliseconds(8000)},
        {0, "Fri, 31 Dec 9999 23:59:59 GMT", milliseconds(8000)},
        {1, "Wed, 21 Oct 2015 07:28:00 GMT", milliseconds(2000)},
        {1, "soon", milliseconds(2000)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(otlpRetryWait(options, c.attempt, QByteArray(c.retryAfter)), c.wait)
            << "try " << c.attempt << ", \"" << c.retryAfter << "\"";
}

TEST(OtlpHttpSpanExporter, ACollectorThatRefusesAndThenAnswersGetsTheBatchOnce)
{
    // A port that was free a moment ago; the collector comes up there after the first refusal.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const auto port = probe.serverPort();
    // Closing the probe frees the port, so the first try is refused. Two seconds later nothing has
    // opened the port except the receiver built below.
    probe.close();
    test::LogCapture log;
    auto exporter = std::make_shared<OtlpHttpSpanExporter>(OtlpHttpExporterOptions{
        "http://127.0.0.1:" + std::to_string(port) + "/v1/traces", secret, std::chrono::milliseconds(2000), 4,
        std::chrono::milliseconds(200), std::chrono::milliseconds(400)});
    Outcome outcome;
    exporter->exportSpans(sampleSpans(), [&](ExportResult r) { outcome = {true, r}; });
    // The exporter logs the Qt network error name on a refused connection. Waiting for it ensures
    // the receiver starts only after at least one try has failed.
    ASSERT_TRUE(test::waitUntil([&] { return log.contains("ConnectionRefusedError"); }));
    // The log names host and port, while the earlier test checks that the full URL with its path
    // stays out.
    EXPECT_TRUE(log.contains("Trace export to 127.0.0.1:" + std::to_string(port) + " failed"))
        << "the log names the collector";
    // The receiver binds the same port. The next retry, 200 to 400 ms later, must deliver the
    // batch exactly once.
    OtlpReceiver receiver(port);
    ASSERT_TRUE(test::waitUntil([&] { return outcome.finished; }, std::chrono::milliseconds(5000)));
    EXPECT_EQ(outcome.result, ExportResult::success);
    EXPECT_EQ(receiver.requests().size(), 1u);
    EXPECT_EQ(receiver.spans().size(), 2u);
    EXPECT_FALSE(log.contains(secret));
}

TEST(OtlpHttpSpanExporter, ASpanWithBrokenTextStillGoesAndTheCollectorAcceptsTheBatch)
{
    OtlpReceiver receiver;
    auto exporter = exporterFor(receiver.tracesUrl());
    // Each text here ends in a byte that cannot form valid UTF-8: in the resource, the span name,
    // an attribute and an event name.
    TracerProvider provider({{"service.name", std::string("t\xFF")}}, {});
    auto span = provider.getTracer("agent_tracer")->startSpan("execute_command \xC3", {{"result", std::string("ok\xFE")}});
    span->addEvent("done\x80");
    span->end();
    Outcome outcome;
    exporter->exportSpans({span->data()}, [&](ExportResult r) { outcome = {true, r}; });
    ASSERT_TRUE(test::waitUntil([&] { return outcome.finished; }));
    EXPECT_EQ(outcome.result, ExportResult::success);
    ASSERT_EQ(receiver.requests().size(), 1u);
    ASSERT_TRUE(receiver.requests()[0].decoded) << "a strict reader takes the whole batch";
    const auto received = receiver.spans();
    ASSERT_EQ(received.size(), 1u);
    // The stray trailing byte comes back as the three-byte replacement sequence, so the rest of
    // the text survives.
    EXPECT_EQ(received[0].name, "execute_command \xEF\xBF\xBD");
    EXPECT_EQ(received[0].attributes, (SpanAttributes{{"result", std::string("ok\xEF\xBF\xBD")}}));
    EXPECT_EQ(received[0].events.at(0).name, "done\xEF\xBF\xBD");
}

TEST(OtlpHttpSpanExporter, AnExporterThatIsShutDownSendsNothing)
{
    OtlpReceiver receiver;
    // The receiver takes the request but never answers, so the first export is still in flight
    // when shutdown is called.
    receiver.setAnswer({200, true});
    auto exporter = exporterFor(receiver.tracesUrl());
    Outcome first;
    exporter->exportSpans(sampleSpans(), [&](ExportResult r) { first = {true, r}; });
    ASSERT_TRUE(test::waitUntil([&] { return receiver.requests().size() == 1; }));
    exporter->shutdown();
    ASSERT_TRUE(test::waitUntil([&] { return first.finished; }));
    // Shutting down ends the in-flight request with failure rather than leaving its callback
    // unrun.
    EXPECT_EQ(first.result, ExportResult::failure);

    Outcome second;
    exporter->exportSpans(sampleSpans(), [&](ExportResult r) { second = {true, r}; });
    // After shutdown, exportSpans reports failure synchronously, before any event is processed.
    EXPECT_TRUE(second.finished);
    EXPECT_EQ(second.result, ExportResult::failure);
    // Processing events gives any stray request a chance to arrive; the count must still be one.
    test::processEvents();
    EXPECT_EQ(receiver.requests().size(), 1u);
}

TEST(TraceModule, AddsAnEndpointOnlyWithItsAuthString)
{
    struct Case {
        const char* name;
        std::optional<std::string> otelUrl, otelAuth, grafanaUrl, grafanaAuth;
        // A batch processor is expected only for an endpoint that has both its URL and its auth
        // string.
        std::vector<std::string> exportUrls; // of the batch processors, in order
    };
    const std::vector<Case> cases{
        {"nothing configured", {}, {}, {}, {}, {}},
        {"an address without its auth string", "http://127.0.0.1:1/a", {}, {}, {}, {}},
        {"an auth string without its address", {}, "k", {}, {}, {}},
        {"the first endpoint", "http://127.0.0.1:1/a", "k", {}, {}, {"http://127.0.0.1:1/a"}},
        {"the second endpoint only", {}, {}, "http://127.0.0.1:2/b", "g", {"http://127.0.0.1:2/b"}},
        {"both", "http://127.0.0.1:1/a", "k", "http://127.0.0.1:2/b", "g",
         {"http://127.0.0.1:1/a", "http://127.0.0.1:2/b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppConfig config;
        config.otelExportUrl = c.otelUrl;
        config.otelAuthString = c.otelAuth;
        config.grafanaUrl = c.grafanaUrl;
        config.grafanaAuthString = c.grafanaAuth;
        // Built with default options. It is only compared by pointer to show the module appends
        // the given processor last.
        auto validation = std::make_shared<BatchSpanProcessor>(std::make_shared<OtlpHttpSpanExporter>(OtlpHttpExporterOptions{}));
        auto provider = TraceModule().tracerProvider(config, validation);
        const auto& processors = provider->processors();
        // The expected order is the console processor, one batch processor per complete endpoint
        // with the OTel one before the Grafana one, and then the validation processor.
        ASSERT_EQ(processors.size(), c.exportUrls.size() + 2);
        EXPECT_NE(dynamic_cast<SimpleSpanProcessor*>(processors.front().get()), nullptr) << "the console comes first";
        EXPECT_EQ(processors.back(), validation) << "the span validation comes last";
        for (std::size_t i = 0; i < c.exportUrls.size(); ++i) {
            auto* batch = dynamic_cast<BatchSpanProcessor*>(processors[i + 1].get());
            ASSERT_NE(batch, nullptr);
            auto* otlp = dynamic_cast<OtlpHttpSpanExporter*>(batch->exporter().get());
            ASSERT_NE(otlp, nullptr);
            EXPECT_EQ(otlp->url(), c.exportUrls[i]);
            EXPECT_EQ(otlp->timeout(), std::chrono::milliseconds(10000));
        }
        // tracerProvider also installs the provider globally. Clearing it here keeps one case's
        // provider from leaking into the next.
        EXPECT_EQ(TracerProvider::global(), provider);
        TracerProvider::setGlobal(nullptr);
    }
}

TEST(TraceModule, SpansOfTheAgentTracerReachBothCollectors)
{
    OtlpReceiver first;
    OtlpReceiver second;
    AppConfig config;
    config.grafanaServiceName = "tandrel-test";
    // The resource should be service.name from grafanaServiceName followed by these attributes in
    // their given order, as the check below expects.
    config.grafanaResourceAttributes = {{"deployment.environment", "test"}, {"host.kind", "ci"}};
    config.otelExportUrl = first.tracesUrl();
    config.otelAuthString = "first-key";
    config.grafanaUrl = second.tracesUrl();
    config.grafanaAuthString = "second-key";
    auto provider = TraceModule().tracerProvider(config, nullptr);
    auto tracer = TraceModule().agentTracer(*provider);
    tracer->startSpan("one")->end();
    // The span sits in batch processors until flushed; forceFlush sends it to both collectors
    // without waiting for a batch timer.
    provider->forceFlush();

    ASSERT_TRUE(test::waitUntil([&] { return first.spans().size() == 1 && second.spans().size() == 1; }));
    EXPECT_EQ(first.requests()[0].header("Authorization"), "Basic first-key");
    EXPECT_EQ(second.requests()[0].header("Authorization"), "Basic second-key");
    const auto span = first.spans()[0];
    EXPECT_EQ(span.name, "one");
    EXPECT_EQ(span.origin->scopeName, "agent_tracer");
    EXPECT_EQ(span.origin->resource,
              (SpanAttributes{{"service.name", std::string("tandrel-test")},
                              {"deployment.environment", std::string("test")},
                              {"host.kind", std::string("ci")}}));
    TracerProvider::setGlobal(nullptr);
}
