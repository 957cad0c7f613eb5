#pragma once

#include "agents/records/AgentRecords.h"

#include "core/json/Json.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tandrel::test {

// One row of a toolset table: the call, what to do before it, and what must come of it.
struct ToolRow {
    std::string label;
    std::string tool;
    Json arguments = Json::object();
    std::function<void()> before = [] {};
    bool success = true;
    // The whole message, or (when it ends in "*") its beginning.
    std::string message;
    // The whole data, when it matters.
    std::optional<Json> data;
    // The command classes traced after the readiness check.
    std::optional<std::vector<std::string>> commands;
    // What must hold of the session afterwards.
    std::function<void()> after = [] {};
    // True when nothing at all may reach the DAW besides the readiness check.
    bool noDawCall = false;
    // The result's tool name when it is not the tool's own (the executor's error road, or a
    // function reporting under its own name).
    std::optional<std::string> toolName;
};

inline void expectMessage(const agents::ToolResult& result, const std::string& expected)
{
    if (!expected.empty() && expected.back() == '*')
        EXPECT_EQ(result.message.substr(0, expected.size() - 1), expected.substr(0, expected.size() - 1))
            << result.message;
    else
        EXPECT_EQ(result.message, expected);
}

// The tool's answer and what it did against what the row expects: `commands` the command classes
// the call traced, `dawCalls` what reached the DAW besides the readiness check.
inline void expectRowOutcome(const ToolRow& row, const agents::ToolResult& result,
                             const std::vector<std::string>& commands, const std::vector<std::string>& dawCalls)
{
    EXPECT_EQ(result.toolName, row.toolName.value_or(row.tool));
    EXPECT_EQ(result.success, row.success) << result.message;
    expectMessage(result, row.message);
    if (row.data) {
        EXPECT_EQ(result.data, *row.data);
    }
    if (row.commands) {
        EXPECT_EQ(commands, *row.commands);
    }
    if (row.noDawCall) {
        EXPECT_EQ(dawCalls, std::vector<std::string>{});
    }
}

} // namespace tandrel::test
