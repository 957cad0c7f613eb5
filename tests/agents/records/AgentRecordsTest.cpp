// Agent and tool records and the JSON the realtime conversation receives from them.

#include "agents/records/AgentRecords.h"

#include "core/errors/AppError.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tandrel::test {
namespace {

using namespace tandrel::agents;

std::vector<std::string> keysOf(const Json& object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

struct OutputCase {
    const char* name;
    ToolResult result;
    // Compared as raw text, so both key order and formatting count.
    std::string expectedOutput; // the exact text the model receives
};

TEST(AgentConfigMapperTest, FunctionCallOutputKeepsSuccessAndMessageFirst)
{
    // Each case traces how data merges into the output. Success and message always come first.
    // Other data keys follow in their own order. A "message" or "success" key in data overwrites
    // the value in its fixed slot instead of adding a new key, so the third case ends with "From
    // data" second and "extra" third.
    const std::vector<OutputCase> cases{
        {"empty data", {"mute", true, "Done", "agentA", Json::object()}, R"({"success":true,"message":"Done"})"},
        {"data after the two",
         {"getTracks", true, "Done", std::nullopt, Json{{"tracks", Json::array({"A"})}, {"count", 1}}},
         R"({"success":true,"message":"Done","tracks":["A"],"count":1})"},
        {"message in data replaces in second place",
         {"x", false, "Failed", std::nullopt, Json{{"extra", 1}, {"message", "From data"}}},
         R"({"success":false,"message":"From data","extra":1})"},
        {"success in data replaces in first place",
         {"x", false, "m", std::nullopt, Json{{"success", true}, {"z", "last"}}},
         R"({"success":true,"message":"m","z":"last"})"},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE names the failing case, since all cases share one set of assertions.
        SCOPED_TRACE(c.name);
        const auto event = AgentConfigMapper::convertToolResultToFunctionCallOutput("call_7", c.result);
        // The event has exactly two keys in this order; the item nests inside it.
        EXPECT_EQ(keysOf(event), (std::vector<std::string>{"type", "item"}));
        EXPECT_EQ(event.at("type"), "conversation.item.create");
        const auto& item = event.at("item");
        EXPECT_EQ(keysOf(item), (std::vector<std::string>{"type", "call_id", "output"}));
        EXPECT_EQ(item.at("type"), "function_call_output");
        EXPECT_EQ(item.at("call_id"), "call_7");
        EXPECT_EQ(item.at("output").get<std::string>(), c.expectedOutput);
    }
}

// There are 50,000 data entries, and "message" sits at index 25,000. The test checks that the
// fixed two still lead and that the rest keep their positions even at this size.
TEST(AgentConfigMapperTest, DataOfManyEntriesFollowsTheTwoInItsOrder)
{
    const int count = 50'000;
    Json data = Json::object();
    // Appending straight to the ordered container avoids a key lookup per insert, which keeps
    // setup linear. The keys are distinct here, so skipping the duplicate check is harmless.
    auto& entries = static_cast<Json::object_t::Container&>(data.get_ref<Json::object_t&>());
    for (int i = 0; i < count; ++i)
        entries.emplace_back(i == count / 2 ? std::string("message") : "k" + std::to_string(i), i);
    const ToolResult result{"getTracks", true, "Done", std::nullopt, data};
    const auto event = AgentConfigMapper::convertToolResultToFunctionCallOutput("c", result);
    const Json output = Json::parse(event.at("item").at("output").get<std::string>());
    // Expect 50,001 keys. "success" is added, while data's own "message" replaces the fixed
    // message rather than adding a second one.
    ASSERT_EQ(output.size(), static_cast<std::size_t>(count) + 1);
    auto it = output.begin();
    EXPECT_EQ(it.key(), "success");
    EXPECT_EQ(*it, true);
    ++it;
    EXPECT_EQ(it.key(), "message");
    // The message value is data's 25000, not "Done".
    EXPECT_EQ(*it, count / 2);
    // Every other key follows in data order, skipping the slot "message" already took.
    for (int i = 0; i < count; ++i) {
        if (i == count / 2)
            continue;
        ++it;
        ASSERT_EQ(it.key(), "k" + std::to_string(i));
        ASSERT_EQ(*it, i);
    }
}

TEST(AgentConfigMapperTest, ToolNameAndAgentNameNeverReachTheModel)
{
    const ToolResult result{"secretTool", true, "Done", "secretAgent", Json{{"k", "v"}}};
    // Serializes the whole event so that any leak of either name, in any field, would show up in
    // the search.
    const auto text = json::dumpSafe(AgentConfigMapper::convertToolResultToFunctionCallOutput("c", result));
    EXPECT_EQ(text.find("secretTool"), std::string::npos);
    EXPECT_EQ(text.find("secretAgent"), std::string::npos);
}

TEST(AgentConfigMapperTest, FunctionCallBecomesToolRequest)
{
    // Arguments given as JSON text are parsed, so "{}" becomes an empty object. The output key
    // order is name, arguments, call_id, whatever the input order.
    const auto fromText = AgentConfigMapper::convertFunctionCallToToolRequest(
        Json{{"call_id", "c1"}, {"arguments", "{}"}, {"name", "mute"}});
    EXPECT_EQ(keysOf(fromText), (std::vector<std::string>{"name", "arguments", "call_id"}));
    EXPECT_EQ(fromText.at("arguments"), Json::object());
    EXPECT_TRUE(fromText.at("arguments").is_object());

    // Arguments already given as a map pass through with their key order ("b" before "a") kept.
    const Json arguments{{"b", 2}, {"a", 1}};
    const auto fromMap = AgentConfigMapper::convertFunctionCallToToolRequest(
        Json{{"name", "solo"}, {"arguments", arguments}, {"call_id", "c2"}});
    EXPECT_EQ(keysOf(fromMap.at("arguments")), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(fromMap.at("call_id"), "c2");

    // Argument text that does not parse raises FormatError rather than yielding an empty map.
    EXPECT_THROW(AgentConfigMapper::convertFunctionCallToToolRequest(
                     Json{{"name", "x"}, {"arguments", "{not json"}, {"call_id", "c3"}}),
                 FormatError);
}

TEST(AgentConfigMapperTest, AgentWithoutToolsConvertsWithAnEmptyListAndAWarning)
{
    // LogCapture holds log output for this scope so the warning can be asserted.
    LogCapture log;
    const AgentConfig agent("tandrelGreeter", "Greets", "Say hello", {});
    const auto json = AgentConfigMapper::convertAgentToWebRTCFormat(agent);
    // The description "Greets" is left out; only name, instructions and tools appear.
    EXPECT_EQ(json, (Json{{"name", "tandrelGreeter"}, {"instructions", "Say hello"}, {"tools", Json::array()}}));
    EXPECT_TRUE(log.contains("Agent has no tools: tandrelGreeter")) << log.text();
}

TEST(AgentConfigMapperTest, ToolsAreAlwaysFunctionsInTheirOrder)
{
    // The tool type "custom" is replaced by "function" in the output, and the tools are not sorted
    // by name.
    const AgentTool first{"b_tool", "second letter", "custom", Json{{"type", "object"}}};
    const AgentTool second{"a_tool", "first letter", "function", Json::object()};
    const AgentConfig agent("yoxAgent", "d", "i", {first, second});
    const auto tools = AgentConfigMapper::convertAgentToWebRTCFormat(agent).at("tools");
    ASSERT_EQ(tools.size(), 2u);
    EXPECT_EQ(tools[0], (Json{{"type", "function"}, {"name", "b_tool"}, {"description", "second letter"},
                              {"parameters", Json{{"type", "object"}}}}));
    EXPECT_EQ(tools[1].at("name"), "a_tool");
    EXPECT_EQ(keysOf(second.toJson()), (std::vector<std::string>{"type", "name", "description", "parameters"}));
}

TEST(AgentRecordsTest, YoxConfigCopyWithNewMemoryKeepsExecutorsAndName)
{
    // ran proves that the copy holds the very callable registered here, not just a key.
    int ran = 0;
    std::map<std::string, ToolExecutor> executors;
    executors["mute"] = [&ran](Json, std::optional<SessionMemory>) -> QCoro::Task<ToolResult> {
        ++ran;
        co_return ToolResult{"mute", true, "Done", std::nullopt, Json::object()};
    };
    const YoxAgentConfig config("tandrelTrackManager", "Tracks", "Manage tracks", {}, executors);
    SessionMemory memory;
    memory.sessionId = "backend-9";
    // Only sessionMemory is set in the copy request; every other field must carry over.
    const auto copy = config.copyWith({.sessionMemory = memory});
    EXPECT_EQ(copy.name(), "tandrelTrackManager");
    EXPECT_EQ(copy.instructions(), "Manage tracks");
    EXPECT_EQ(copy.sessionMemory().sessionId, "backend-9");
    ASSERT_EQ(copy.toolExecutors().count("mute"), 1u);
    // The executor returns a coroutine task; run drives it to completion to obtain the ToolResult.
    const auto result = run(copy.toolExecutors().at("mute")(Json::object(), std::nullopt));
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(result.success);
    // Without explicit modalities, the config reports just "text".
    EXPECT_EQ(copy.modalities(), std::vector<std::string>{"text"});
}

TEST(AgentRecordsTest, ToolResultCopyKeepsNameAndSuccess)
{
    const ToolResult result{"mute", false, "m", std::nullopt, Json::object()};
    // Only agentName and data are replaced; toolName, success and message come from the source.
    const auto copy = result.copyWith({.agentName = "agent", .data = Json{{"x", 1}}});
    EXPECT_EQ(copy.toolName, "mute");
    EXPECT_FALSE(copy.success);
    EXPECT_EQ(copy.message, "m");
    EXPECT_EQ(copy.agentName, "agent");
    EXPECT_EQ(copy.data, (Json{{"x", 1}}));
}

TEST(AgentRecordsTest, ToolExecutionStateEqualityAndText)
{
    // Equality compares both the state kind and, for executingTool, the tool name.
    EXPECT_EQ(ToolExecutionState::idle(), ToolExecutionState::idle());
    EXPECT_EQ(ToolExecutionState::executingTool("a"), ToolExecutionState::executingTool("a"));
    EXPECT_NE(ToolExecutionState::executingTool("a"), ToolExecutionState::executingTool("b"));
    EXPECT_NE(ToolExecutionState::idle(), ToolExecutionState::agentTransfer());
    EXPECT_EQ(ToolExecutionState::idle().toString(), "ToolExecutionState.idle()");
    EXPECT_EQ(ToolExecutionState::agentTransfer().toString(), "ToolExecutionState.agentTransfer()");
    EXPECT_EQ(ToolExecutionState::executingTool("mute").toString(),
              "ToolExecutionState.executingTool(toolName: mute)");
    const AgentConfig from("a", "", "", {});
    const AgentConfig to("b", "", "", {});
    // The text forms show names only, not instructions or tools.
    EXPECT_EQ((AgentTransfer{from, to}.toString()), "AgentTransfer(from: a, to: b)");
    EXPECT_EQ(from.toString(), "AgentConfig(name: a)");
}

} // namespace
} // namespace tandrel::test
