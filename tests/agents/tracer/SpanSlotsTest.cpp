/*
 * Drives SpanSlots with a cap of two through a real tracer provider. The simple processor exports
 * each span as it ends, so the in-memory exporter shows which spans the cap forced to end. A third
 * start ends the oldest open span with an "abandoned" event and drops its slot. Taking with no
 * name then hands back the most recently started open span first.
 */
#include "agents/tracer/SpanSlots.h"
#include "core/telemetry/Exporters.h"
#include "core/telemetry/SpanProcessors.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::agents;

TEST(SpanSlots, PastTheCapTheOldestOpenSpanIsEndedNotLost)
{
    auto exporter = std::make_shared<InMemorySpanExporter>();
    TracerProvider provider({}, {std::make_shared<SimpleSpanProcessor>(exporter)});
    auto tracer = provider.getTracer("t");
    SpanSlots slots(2);
    slots.start("a", tracer->startSpan("a"));
    slots.start("b", tracer->startSpan("b"));
    slots.start("c", tracer->startSpan("c"));
    EXPECT_EQ(slots.openCount(), 2u);
    // Spans reach the exporter only when they end, so exactly one exported span means the cap
    // ended exactly one span, and "b" and "c" are still open.
    ASSERT_EQ(exporter->spans().size(), 1u);
    EXPECT_EQ(exporter->spans()[0].name, "a");
    ASSERT_EQ(exporter->spans()[0].events.size(), 1u);
    EXPECT_EQ(exporter->spans()[0].events[0].name, "abandoned");
    EXPECT_EQ(slots.take(std::string("a")), nullptr);
    EXPECT_EQ(slots.find("b")->data().name, "b");

    // The last one started stays the parent after it ended.
    auto c = slots.take(std::nullopt);
    ASSERT_TRUE(c);
    c->end();
    auto b = slots.take(std::nullopt);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->data().name, "b");
    b->end();
    ASSERT_TRUE(slots.parentContext().has_value());
    EXPECT_EQ(slots.parentContext()->spanId, c->context().spanId);
    // Once nothing is open, a nameless take returns the span kept as parent, here c, even though
    // it has already ended.
    EXPECT_EQ(slots.take(std::nullopt), c);
}
