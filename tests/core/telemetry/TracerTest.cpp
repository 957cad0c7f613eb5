/*
 * Tests the in-house tracer: span ids and parenting, once-only ending, attribute replacement, the
 * size limits set by SpanLimits, UTF-8 truncation and repair, processor failures, shutdown, and
 * the console exporter's JSON lines. Pipeline builds a provider whose last processor is a
 * SimpleSpanProcessor feeding an InMemorySpanExporter, so each span's data can be read back as
 * soon as end() returns. Extra processors passed to Pipeline go ahead of that exporter.
 */
#include "core/json/Json.h"
#include "core/telemetry/Exporters.h"
#include "core/telemetry/SpanProcessors.h"
#include "core/telemetry/Tracer.h"
#include "core/text/Utf8.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

using namespace tandrel;

namespace {

struct Pipeline {
    // Holds the spans that reach the end of the pipeline, in the order they were ended.
    std::shared_ptr<InMemorySpanExporter> exporter = std::make_shared<InMemorySpanExporter>();
    std::shared_ptr<TracerProvider> provider;
    std::shared_ptr<Tracer> tracer;

    explicit Pipeline(SpanLimits limits = {}, std::vector<std::shared_ptr<SpanProcessor>> extra = {})
    {
        // The extra processors come first and the in-memory one is appended last.
        std::vector<std::shared_ptr<SpanProcessor>> processors = std::move(extra);
        processors.push_back(std::make_shared<SimpleSpanProcessor>(exporter));
        provider = std::make_shared<TracerProvider>(SpanAttributes{{"service.name", std::string("tests")}},
                                                    std::move(processors), limits);
        tracer = provider->getTracer("unit", "1");
    }
};

// Linear search by key. The pointer points into span.attributes and is null when the key is
// absent, so the span must outlive its use.
const SpanAttributeValue* attribute(const FinishedSpan& span, const std::string& key)
{
    for (const auto& [name, value] : span.attributes)
        if (name == key)
            return &value;
    return nullptr;
}

// Both hooks throw, to check that the provider survives a processor that fails at start and at
// end.
class ThrowingProcessor : public SpanProcessor {
public:
    void onStart(const FinishedSpan&) override { throw std::runtime_error("start broke"); }
    void onEnd(const FinishedSpan&) override { throw std::runtime_error("end broke"); }
};

} // namespace

TEST(Tracer, ChildrenShareTheTraceAndNameTheirParent)
{
    Pipeline p;
    auto root = p.tracer->startSpan("root");
    auto child = p.tracer->startSpan("child", {}, SpanKind::client, root->context());
    auto other = p.tracer->startSpan("other root");
    child->end();
    root->end();
    other->end();

    const auto spans = p.exporter->spans();
    ASSERT_EQ(spans.size(), 3u);
    // The spans are in end order: the child ended first, then the root, then the unrelated root.
    const auto& c = spans[0];
    const auto& r = spans[1];
    const auto& o = spans[2];
    EXPECT_EQ(c.traceId, r.traceId);
    ASSERT_TRUE(c.parentSpanId.has_value());
    EXPECT_EQ(*c.parentSpanId, r.spanId);
    EXPECT_EQ(c.kind, SpanKind::client);
    EXPECT_FALSE(r.parentSpanId.has_value());
    EXPECT_NE(o.traceId, r.traceId);
    for (const auto& span : spans) {
        // A default-constructed id is taken as the unset value, so each real span must get a
        // nonzero id.
        EXPECT_NE(span.traceId, TraceId{});
        EXPECT_NE(span.spanId, SpanId{});
        EXPECT_LE(span.startUnixNano, span.endUnixNano);
        ASSERT_TRUE(span.origin);
        EXPECT_EQ(span.origin->scopeName, "unit");
        EXPECT_EQ(span.origin->resource.at(0).first, "service.name");
    }
}

TEST(Tracer, EndingTwiceExportsOnceAndLateChangesAreIgnored)
{
    Pipeline p;
    auto span = p.tracer->startSpan("once", {{"a", std::int64_t{1}}});
    span->end();
    span->setAttribute("a", std::int64_t{2});
    span->addEvent("late");
    span->setStatus(SpanStatusCode::error, "late");
    // The second end() must not export again, and the changes between the two calls must not reach
    // the exported data.
    span->end();

    const auto spans = p.exporter->spans();
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(*attribute(spans[0], "a"), SpanAttributeValue(std::int64_t{1}));
    EXPECT_TRUE(spans[0].events.empty());
    EXPECT_EQ(spans[0].status, SpanStatusCode::unset);
}

TEST(Tracer, SettingAKeyAgainReplacesItsValueInPlace)
{
    Pipeline p;
    auto span = p.tracer->startSpan("s", {{"first", std::string("x")}, {"second", true}});
    // Replacing "first" keeps its slot at index 0, and "third" is appended after the existing
    // keys.
    span->setAttribute("first", std::string("y"));
    span->setAttribute("third", 2.5);
    span->end();

    const auto attributes = p.exporter->spans().at(0).attributes;
    ASSERT_EQ(attributes.size(), 3u);
    EXPECT_EQ(attributes[0], (std::pair<std::string, SpanAttributeValue>{"first", std::string("y")}));
    EXPECT_EQ(attributes[1].first, "second");
    EXPECT_EQ(attributes[2], (std::pair<std::string, SpanAttributeValue>{"third", 2.5}));
}

TEST(Tracer, LimitsCapTextsAttributesAndEvents)
{
    // The fields are used here as an 8-byte text limit, a 2-attribute limit and a 1-event limit.
    // "0123456789abc" becomes "01234567", and each list element is cut the same way, so "far too
    // long" becomes "far too ". A third attribute and a second event are dropped and counted.
    Pipeline p(SpanLimits{8, 2, 1});
    auto span = p.tracer->startSpan("s", {{"long", std::string("0123456789abc")}, {"list", std::vector<std::string>{"short", "far too long"}}});
    span->setAttribute("third", std::string("dropped"));
    span->addEvent("kept");
    span->addEvent("dropped");
    span->end();

    const auto spans = p.exporter->spans();
    const auto& s = spans.at(0);
    EXPECT_EQ(*attribute(s, "long"), SpanAttributeValue(std::string("01234567")));
    EXPECT_EQ(*attribute(s, "list"), SpanAttributeValue(std::vector<std::string>{"short", "far too "}));
    EXPECT_EQ(attribute(s, "third"), nullptr);
    EXPECT_EQ(s.droppedAttributes, 1u);
    ASSERT_EQ(s.events.size(), 1u);
    EXPECT_EQ(s.events[0].name, "kept");
    EXPECT_EQ(s.droppedEvents, 1u);
}

TEST(Tracer, TruncationNeverSplitsACharacter)
{
    struct Case {
        std::string text;
        std::size_t max;
        std::string expected;
    };
    const std::string e = "\xC3\xA9";          // é, two bytes
    const std::string note = "\xE2\x99\xAA";   // ♪, three bytes
    const std::string face = "\xF0\x9F\x98\x80"; // four bytes
    // Truncation backs up to the last whole character. For example, "a" plus the two-byte é cut at
    // 2 keeps only "a", and the three-byte note cut at 1 or 2 leaves nothing.
    const std::vector<Case> cases{
        {"abc", 3, "abc"},
        {"abcd", 3, "abc"},
        {"a" + e, 2, "a"},
        {"a" + e, 3, "a" + e},
        {note + "x", 1, ""},
        {note + "x", 2, ""},
        {note + "x", 3, note},
        {"ab" + face, 5, "ab"},
        {"ab" + face, 6, "ab" + face},
        {"", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(truncateUtf8(c.text, c.max), c.expected) << c.text << " at " << c.max;
}

TEST(Tracer, BadUtf8BytesAreReplacedAndGoodTextIsKept)
{
    const std::string bad = "\xEF\xBF\xBD";
    // Each byte of a sequence that cannot be decoded gets its own replacement. A bad two-byte
    // sequence gives two replacements, a three-byte one three and a four-byte one four, while
    // well-formed text is kept as it is.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", ""},
        {"plain", "plain"},
        {"h\xC3\xA9llo \xE2\x99\xAA \xF0\x9F\x98\x80", "h\xC3\xA9llo \xE2\x99\xAA \xF0\x9F\x98\x80"},
        {"a\xFF" "b", "a" + bad + "b"},
        {"cut \xC3", "cut " + bad},
        {"\xC0\xAF overlong", bad + bad + " overlong"},
        {"\xED\xA0\x80 surrogate", bad + bad + bad + " surrogate"},
        {"\xF4\x90\x80\x80 too high", bad + bad + bad + bad + " too high"},
        {"\x80 lone continuation", bad + " lone continuation"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(replaceInvalidUtf8(text), expected) << text;
}

TEST(Tracer, AProcessorThatThrowsNeitherFailsTheCallerNorStopsTheOthers)
{
    test::LogCapture log;
    Pipeline p({}, {std::make_shared<ThrowingProcessor>()});
    auto span = p.tracer->startSpan("s");
    // The throwing processor sits ahead of the in-memory one, yet end() does not throw, the span
    // still reaches the exporter and the error text is logged.
    EXPECT_NO_THROW(span->end());
    EXPECT_EQ(p.exporter->spans().size(), 1u);
    EXPECT_TRUE(log.contains("end broke"));
}

TEST(Tracer, AShutDownProviderSendsNothingMore)
{
    Pipeline p;
    auto span = p.tracer->startSpan("after shutdown");
    p.provider->shutdown();
    // The span was started before shutdown but ends after it, and nothing is exported.
    span->end();
    EXPECT_TRUE(p.exporter->spans().empty());
}

TEST(Tracer, ASpanOutlivingItsProviderStillEndsSafely)
{
    auto exporter = std::make_shared<InMemorySpanExporter>();
    std::shared_ptr<Span> span;
    {
        // The provider is destroyed at the closing brace while the span is still held outside it.
        TracerProvider provider({}, {std::make_shared<SimpleSpanProcessor>(exporter)});
        span = provider.getTracer("t")->startSpan("orphan");
    }
    EXPECT_NO_THROW(span->end());
    EXPECT_TRUE(exporter->spans().empty());
}

TEST(ConsoleSpanExporter, WritesOneJsonLinePerSpanEvenWithBrokenText)
{
    std::ostringstream out;
    auto console = std::make_shared<ConsoleSpanExporter>(out);
    TracerProvider provider({{"service.name", std::string("console")}}, {std::make_shared<SimpleSpanProcessor>(console)});
    auto tracer = provider.getTracer("t");
    // The bytes in this attribute cannot form UTF-8; the line must still parse as JSON.
    auto span = tracer->startSpan("first", {{"bad", std::string("\xFF\xFE")}});
    span->end();
    tracer->startSpan("second")->end();

    std::istringstream lines(out.str());
    std::string line;
    std::vector<Json> parsed;
    while (std::getline(lines, line))
        parsed.push_back(Json::parse(line));
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[0]["name"], "first");
    // The trace id is written as a 32-character string.
    EXPECT_EQ(parsed[0]["traceId"].get<std::string>().size(), 32u);
    EXPECT_EQ(parsed[0]["resource"]["service.name"], "console");
    EXPECT_EQ(parsed[1]["name"], "second");
}
