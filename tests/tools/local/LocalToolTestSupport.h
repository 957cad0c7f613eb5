/*
 * Shared fixtures for the local tool tests. CompletionRecordingTracer keeps, beside the base
 * tracer's call list, the parsed JSON of every command's arguments and completion record.
 * LocalToolEnvironment points the app's home and documents at a temporary folder, resets the
 * process-wide session pass and routes LocalCommandTool's tracer to its own, undoing all three
 * when destroyed, so it must outlive any tool call made through it. muteTool builds a standard
 * mute tool and keysOf lists a map's keys in order.
 */
#pragma once

#include "agents/sessionpass/SessionPassImpl.h"
#include "support/agents/RecordingAgentTracer.h"
#include "tools/local/LocalCommandTool.h"
#include "tools/local/ToolFunctionShape.h"

#include "core/errors/AppError.h"
#include "core/paths/AppPaths.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tandrel::test {

// Keeps the commands' arguments and completion records as well as the calls.
class CompletionRecordingTracer : public RecordingAgentTracer {
public:
    void onCommandExecutionStarted(const std::string& argumentsJson, const std::string& commandClassName,
                                   const std::string& commandType) override
    {
        // The base is called first so its call list stays the same; Json::parse throws on text
        // that is not JSON, which fails the test.
        RecordingAgentTracer::onCommandExecutionStarted(argumentsJson, commandClassName, commandType);
        startedArguments.push_back(Json::parse(argumentsJson));
    }
    void onCommandExecutionCompleted(const std::string& resultJson, bool failed) override
    {
        RecordingAgentTracer::onCommandExecutionCompleted(resultJson, failed);
        completions.push_back(Json::parse(resultJson));
    }
    std::vector<Json> startedArguments;
    std::vector<Json> completions;
};

// Home in a temporary folder, a fresh process-wide session pass and the tracer above.
class LocalToolEnvironment {
public:
    LocalToolEnvironment()
    {
        EXPECT_TRUE(home.isValid());
        AppPaths::setOverrides({.home = home.path().toStdString(), .documents = home.path().toStdString() + "/Documents"});
        agents::SessionPassImpl::resetInstance();
        // The tracer getter captures this, so the services must not be used after this environment
        // is gone; the destructor resets them first.
        tools::LocalCommandTool::setServices({.tracer = [this] { return &tracer; }});
    }
    ~LocalToolEnvironment()
    {
        tools::LocalCommandTool::resetServices();
        agents::SessionPassImpl::resetInstance();
        AppPaths::clearOverrides();
    }

    // Reads whichever instance is current, so after resetInstance it sees the new pass.
    static const Json& pass() { return agents::SessionPassImpl::instance().entries(); }

    QTemporaryDir home;
    CompletionRecordingTracer tracer;
};

// A tool that mutes the named tracks, shaped like the domain toolsets' functions.
inline tools::LocalToolFunction muteTool(bool* entered = nullptr)
{
    // When given, entered is set as soon as the tool's body starts, before the command runs.
    return {"muteTracks", [entered](Json arguments, std::optional<agents::SessionMemory>,
                                    std::shared_ptr<DAWFacade> facade) -> QCoro::Task<agents::ToolResult> {
                if (entered)
                    *entered = true;
                return tools::runStandardTool(
                    "muteTracks",
                    Json{{"operationType", "track"},
                         {"action", "update"},
                         {"updateType", {{"trackUpdateAction", "mute"}, {"value", true}}}},
                    std::move(arguments), std::move(facade));
            }};
}

inline std::vector<std::string> keysOf(const Json& map)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : map.items())
        keys.push_back(key);
    return keys;
}

} // namespace tandrel::test
