/*
 * Checks the debug records exchanged by the agent tester and the debug server.
 * ParsedCommandSpan::fromSpan must turn finished telemetry spans into command records or reject
 * them, and the record's text form is checked. The YoxDebugServer repository must take the
 * server's delegate only once and broadcast finished responses as events. AgentTestStats must
 * write fixed JSON and text forms, including under a decimal-comma locale. Each expected value is
 * literal text, so the order of fields and the formatting of numbers and durations are part of
 * what is checked.
 */
#include "core/debug/AgentTester.h"
#include "core/debug/ParsedCommandSpan.h"
#include "core/debug/YoxDebugServer.h"
#include "core/errors/AppError.h"
#include "support/DecimalCommaLocale.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// Builds a span that fromSpan accepts: the execute_command operation and a createTrack command
// type, followed by any extra attributes, so cases can add arguments, a result or an observation
// type. Callers depend on this order, because they overwrite attributes[0] to change the
// operation.
FinishedSpan commandSpan(std::vector<std::pair<std::string, SpanAttributeValue>> extra)
{
    FinishedSpan span;
    // The accepted cases expect these eight bytes back as lowercase hexadecimal text with two
    // digits per byte, so the zero bytes keep their leading zero.
    span.spanId = {0x00, 0x1f, 0xa0, 0xff, 0x01, 0x02, 0x03, 0x04};
    span.attributes = {{"gen_ai.operation.name", std::string("execute_command")},
                       {"command.type", std::string("createTrack")}};
    for (auto& attribute : extra)
        span.attributes.push_back(std::move(attribute));
    return span;
}

} // namespace

TEST(ParsedCommandSpan, ReadsCommandSpansAndNothingElse)
{
    // A nullopt expectation means fromSpan must reject the span; otherwise the whole parsed record
    // must compare equal.
    struct Case {
        const char* name;
        FinishedSpan span;
        std::optional<ParsedCommandSpan> expected;
    };
    FinishedSpan otherOperation = commandSpan({});
    // Only the operation name differs from an accepted span, so the operation check alone has to
    // reject it.
    otherOperation.attributes[0].second = std::string("chat");
    FinishedSpan noType;
    // The command type key is present but null, and the span is still rejected, just as if the key
    // were absent.
    noType.attributes = {{"gen_ai.operation.name", std::string("execute_command")}, {"command.type", std::monostate{}}};
    FinishedSpan numericType;
    numericType.attributes = {{"gen_ai.operation.name", std::string("execute_command")},
                              {"command.type", std::int64_t{7}}};
    const std::string id = "001fa0ff01020304";

    // The accepted cases trace these rules. Missing arguments or a missing result become empty
    // objects. Text that parses to an object is kept as it is. Any other text is wrapped under a
    // value key: parsed JSON where it parses (42, [1,2]), the raw text otherwise ("it broke"). A
    // result marks the record complete, and the guardrail observation type marks it as an error.
    // An arguments attribute that is not text rejects the whole span.
    std::vector<Case> cases{
        {"another operation", otherOperation, std::nullopt},
        {"no command type (null is skipped)", noType, std::nullopt},
        {"a command type that is a number", numericType, std::nullopt},
        {"an arguments attribute that is not text", commandSpan({{"command.arguments", true}}), std::nullopt},
        {"started, without arguments", commandSpan({}),
         ParsedCommandSpan{"createTrack", Json::object(), Json::object(), false, false, id}},
        {"completed tool call",
         commandSpan({{"command.arguments", std::string(R"({"name":"Vox","count":2})")},
                      {"result", std::string(R"({"ok":true})")},
                      {"langfuse.observation.type", std::string("tool")}}),
         ParsedCommandSpan{"createTrack", Json{{"name", "Vox"}, {"count", 2}}, Json{{"ok", true}}, false, true, id}},
        {"guardrail with a result that is not JSON",
         commandSpan({{"result", std::string("it broke")}, {"langfuse.observation.type", std::string("guardrail")}}),
         ParsedCommandSpan{"createTrack", Json::object(), Json{{"value", "it broke"}}, true, true, id}},
        {"a result that is an array, arguments a number",
         commandSpan({{"command.arguments", std::string("42")}, {"result", std::string("[1,2]")}}),
         ParsedCommandSpan{"createTrack", Json{{"value", 42}}, Json{{"value", Json::array({1, 2})}}, false, true, id}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = ParsedCommandSpan::fromSpan(c.span);
        // ASSERT ends the whole test on a wrong accept or reject, before *c.expected could be read
        // from an empty optional.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value());
        if (parsed)
            EXPECT_EQ(*parsed, *c.expected) << parsed->toString();
    }
    // The rejected numeric-type span also goes to the validation repository's onEnd. Nothing is
    // checked afterwards, so the test only requires that the call returns.
    AgentTestSpanValidationRepositoryImpl().onEnd(numericType); // never raises
}

TEST(ParsedCommandSpan, TextFormListsEveryFieldInOrder)
{
    // The fields are given in the order commandName, arguments, result, isError, isComplete,
    // spanId. The expected text shows JSON written without quotes around keys or strings.
    ParsedCommandSpan span{"play", Json{{"a", "b"}}, Json{{"list", Json::array({1, "x"})}}, true, false, "ab"};
    EXPECT_EQ(span.toString(), "ParsedCommandSpan(commandName: play, arguments: {a: b}, result: {list: [1, x]}, "
                               "isError: true, isComplete: false, spanId: ab)");
}

TEST(YoxDebugServer, IsMadeWithItsHandlerAndTakesItsDelegateOnce)
{
    auto server = std::make_shared<YoxDebugServer>();
    // The server carries its /agentEvents handler before any repository is attached.
    EXPECT_EQ(server->handler().path, "/agentEvents");
    YoxDebugServerRepositoryImpl repository(server);
    // init sets the repository as the server's delegate; the next check compares pointers.
    repository.init();
    EXPECT_EQ(server->delegate(), &repository);
    // A second init on the same server must throw a StateError whose message mentions the
    // delegate; FAIL covers the case where no exception is thrown.
    try {
        repository.init();
        FAIL() << "a second init must fail";
    } catch (const StateError& e) {
        EXPECT_NE(std::string(e.what()).find("delegate"), std::string::npos) << e.what();
    }
}

TEST(YoxDebugServer, AFinishedResponseIsBroadcastAndDroppedWithoutListeners)
{
    auto server = std::make_shared<YoxDebugServer>();
    YoxDebugServerRepositoryImpl repository(server);
    // This response is sent while nobody listens, so it is dropped and the listener added next
    // sees only the two later ones.
    run(repository.onAgentResponseDone({"lost"}));

    std::vector<YoxAgentEvent> seen;
    auto subscription = repository.events().listen([&](const YoxAgentEvent& e) { seen.push_back(e); });
    run(repository.onAgentResponseDone({}));
    run(repository.onAgentResponseDone({"one", "two"}));
    // Delivery is asynchronous. After both events arrive, pending events are processed and the
    // count is checked again, so a third event, such as the dropped "lost" one, would fail the
    // test.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    processEvents();
    ASSERT_EQ(seen.size(), 2u);
    // Even an empty message list is written out; the dump puts messages before type.
    EXPECT_EQ(seen[0].toJson().dump(), R"({"messages":[],"type":"response.done"})");
    EXPECT_EQ(seen[1], YoxAgentEvent::responseDone({"one", "two"}));
    EXPECT_EQ(seen[1].toString(), "YoxAgentEvent.responseDone(messages: [one, two])");
}

TEST(AgentTestStats, StartsAtZeroAndWritesEveryFieldInOrder)
{
    AgentTestStats stats;
    // A default value has every number at zero and an empty iteration list. Keys follow
    // declaration order rather than sorted order, and progress is written as 0.0.
    EXPECT_EQ(stats.toJson().dump(),
              R"({"iterationProgress":0.0,"totalIterations":0,"currentIteration":0,"timeUntilNextIteration":0,)"
              R"("currentIterationStats":[],"totalElapsedTime":0,"totalPassedCommands":0,"totalFailedCommands":0,)"
              R"("totalCommands":0})");
    stats.iterationProgress = 0.5;
    // 61500 ms is written as 0:01:01.500000, and a zero duration as 0:00:00.000000.
    stats.totalElapsedTime = std::chrono::milliseconds(61500);
    // A single default iteration is written as AgentTestIterationStats().
    stats.currentIterationStats.resize(1);
    EXPECT_EQ(stats.toString(),
              "AgentTestStats(iterationProgress: 0.5, totalIterations: 0, currentIteration: 0, "
              "timeUntilNextIteration: 0:00:00.000000, currentIterationStats: [AgentTestIterationStats()], "
              "totalElapsedTime: 0:01:01.500000, totalPassedCommands: 0, totalFailedCommands: 0, totalCommands: 0)");
    // Changing any field makes the stats unequal to a default value.
    EXPECT_NE(stats, AgentTestStats{});
    // The tester is built and destroyed with nothing else done, so this line only requires that
    // doing so succeeds.
    AgentTesterRepositoryImpl tester; // makes its subjects and keeps none
}

TEST(AgentTestStats, WritesTheProgressWithAPointUnderADecimalComma)
{
    // Puts the process in a locale whose decimal separator is a comma for this scope. Where the
    // system lacks such a locale, the test is skipped with the reason that missing() gives.
    DecimalCommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << comma.missing();
    const struct {
        double progress;
        const char* text;
    } cases[] = {{0.0, "0.0"}, {0.5, "0.5"}, {0.25, "0.25"}, {1.0, "1.0"}, {1.0 / 3.0, "0.3333333333333333"}};
    for (const auto& c : cases) {
        AgentTestStats stats;
        stats.iterationProgress = c.progress;
        // Only the prefix up to the following field separator is compared, so a comma decimal
        // fails at once.
        EXPECT_TRUE(stats.toString().starts_with("AgentTestStats(iterationProgress: " + std::string(c.text) + ", "))
            << stats.toString();
    }
}
