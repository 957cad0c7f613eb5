// The DAW simulator's own behaviour, driven through our PTSL client and its control service.

#include "dawsim/DawSimProcess.h"
#include "ptslc/CppPTSLClient.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace tandrel::test {
namespace {

using dawsim::DawSimProcess;
using dawsim::LoggedRequest;
using dawsim::LoggedScript;
using dawsim::ScriptAnswer;
using dawsim::SimAnswer;
using PTSLC_CPP::CommandId;
using PTSLC_CPP::CommandStatusType;
using PTSLC_CPP::CppPTSLResponse;
using Json = nlohmann::json;

const std::string kRegisterBody = R"({"company_name":"Tandrel","application_name":"Tandrel-app"})";

class DawSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The client reads these; this test points it at its simulator explicitly.
        ::unsetenv("TANDREL_PTSL_ADDRESS");
        ::unsetenv("TANDREL_PTSL_DEADLINE_MS");
        sim = std::make_unique<DawSimProcess>();
        client = makeClient(0);
    }

    std::unique_ptr<PTSLC_CPP::CppPTSLClient> makeClient(std::int64_t deadlineMs) const
    {
        PTSLC_CPP::ClientConfig config;
        config.address = sim->address();
        config.deadlineMs = deadlineMs;
        return std::make_unique<PTSLC_CPP::CppPTSLClient>(config);
    }

    CppPTSLResponse call(std::int32_t commandId, const std::string& body)
    {
        return client->SendRequest({static_cast<CommandId>(commandId), body}, {}).get();
    }

    CppPTSLResponse call(CommandId commandId, const std::string& body)
    {
        return call(static_cast<std::int32_t>(commandId), body);
    }

    Json state() { return Json::parse(sim->stateJson()); }

    std::unique_ptr<DawSimProcess> sim;
    std::unique_ptr<PTSLC_CPP::CppPTSLClient> client;
};

std::string errorType(const CppPTSLResponse& response)
{
    const Json error = Json::parse(response.GetResponseErrorJson(), nullptr, false);
    return error.is_object() && error.contains("command_error_type")
        ? error["command_error_type"].get<std::string>()
        : std::string("<no error type in: ") + response.GetResponseErrorJson() + ">";
}

TEST_F(DawSim, TwoSimulatorsListenOnDifferentPorts)
{
    DawSimProcess other;
    EXPECT_GT(sim->port(), 0);
    EXPECT_GT(other.port(), 0);
    EXPECT_NE(sim->port(), other.port());
}

TEST_F(DawSim, APortInUseIsRefused)
{
    QProcess second;
    second.start(QString::fromStdString(binDir() + "/dawsim"),
                 {"--port", QString::number(sim->port())});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
}

TEST_F(DawSim, HostReadyCheckFollowsTheHostsReadiness)
{
    for (const bool ready : {true, false, true}) {
        sim->setHostReady(ready);
        const auto response = call(CommandId::HostReadyCheck, "{}");
        EXPECT_EQ(response.GetStatus(), CommandStatusType::Completed);
        EXPECT_EQ(Json::parse(response.GetResponseBodyJson()), Json({{"is_host_ready", ready}}));
    }
}

TEST_F(DawSim, AHostThatIsNotReadyFailsEveryOtherCommand)
{
    sim->setHostReady(false);
    const auto response = call(CommandId::RegisterConnection, kRegisterBody);
    EXPECT_EQ(response.GetStatus(), CommandStatusType::Failed);
    EXPECT_EQ(errorType(response), "PT_HostNotReady");
    EXPECT_TRUE(client->GetSessionId().empty());
}

TEST_F(DawSim, RegisterConnectionHandsOutASessionId)
{
    const auto response = call(CommandId::RegisterConnection, kRegisterBody);
    ASSERT_EQ(response.GetStatus(), CommandStatusType::Completed);
    const std::string id = Json::parse(response.GetResponseBodyJson()).at("session_id");
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << id;
    EXPECT_EQ(client->GetSessionId(), id);

    const Json connections = state()["host"]["connections"];
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_EQ(connections[0],
              Json({{"session_id", id}, {"company_name", "Tandrel"}, {"application_name", "Tandrel-app"}}));
}

TEST_F(DawSim, RegisterConnectionRefusesABodyWithoutBothNames)
{
    for (const std::string body : {"", "{}", "not json", "[]", R"({"company_name":"Tandrel"})",
                                   R"({"company_name":1,"application_name":"Tandrel-app"})"}) {
        const auto response = call(CommandId::RegisterConnection, body);
        EXPECT_EQ(response.GetStatus(), CommandStatusType::Failed) << body;
        EXPECT_EQ(errorType(response), "PT_InvalidParameter") << body;
    }
    EXPECT_TRUE(client->GetSessionId().empty());
    EXPECT_TRUE(state()["host"]["connections"].empty());
}

TEST_F(DawSim, CommandsWithoutAHandlerFailAsTheHostWould)
{
    for (const std::int32_t id : {4242, 9999, -3}) {
        const auto response = call(id, "{}");
        EXPECT_EQ(response.GetStatus(), CommandStatusType::Failed) << id;
        EXPECT_EQ(static_cast<std::int32_t>(response.GetCommandId()), id);
        EXPECT_EQ(errorType(response), "PT_UnknownCommand") << id;
    }
}

TEST_F(DawSim, InjectedAnswersGoFirstInOrderThenTheHandlerAnswersAgain)
{
    sim->inject(13, {{.status = 4, .error = "first"}, {.status = 9, .progress = -7, .body = "second"}});
    sim->inject(70, {{.status = 2}});
    EXPECT_EQ(state()["pending_answers"], Json({{"13", 2}, {"70", 1}}));

    const auto first = call(CommandId::HostReadyCheck, "{}");
    EXPECT_EQ(first.GetStatus(), CommandStatusType::Failed);
    EXPECT_EQ(first.GetResponseErrorJson(), "first");
    const auto second = call(CommandId::HostReadyCheck, "{}");
    EXPECT_EQ(static_cast<std::int32_t>(second.GetStatus()), 9);
    EXPECT_EQ(second.GetProgress(), -7);
    EXPECT_EQ(second.GetResponseBodyJson(), "second");
    const auto third = call(CommandId::HostReadyCheck, "{}");
    EXPECT_EQ(third.GetResponseBodyJson(), R"({"is_host_ready":true})");

    EXPECT_EQ(state()["pending_answers"], Json({{"70", 1}}));
}

TEST_F(DawSim, ATaskAnswersItsPollsInOrderAndRepeatsTheLast)
{
    sim->inject(28, {{.status = 1,
                      .progress = 0,
                      .polls = {{.status = 0, .progress = 0},
                                {.status = 2, .progress = 50},
                                {.status = 3, .progress = 100, .body = R"({"file":"mix.wav"})"}}}});
    const auto started = call(CommandId::ExportMix, "{}");
    EXPECT_EQ(started.GetStatus(), CommandStatusType::Pending);
    const std::string taskId = started.GetTaskId();
    ASSERT_EQ(taskId, "task-1");

    const std::string poll = Json({{"task_id", taskId}}).dump();
    struct Expected {
        CommandStatusType status;
        int progress;
        std::string body;
    };
    const std::vector<Expected> expected{{CommandStatusType::Queued, 0, ""},
                                         {CommandStatusType::InProgress, 50, ""},
                                         {CommandStatusType::Completed, 100, R"({"file":"mix.wav"})"},
                                         {CommandStatusType::Completed, 100, R"({"file":"mix.wav"})"}};
    for (const auto& e : expected) {
        const auto response = call(CommandId::GetTaskStatus, poll);
        EXPECT_EQ(response.GetStatus(), e.status);
        EXPECT_EQ(response.GetProgress(), e.progress);
        EXPECT_EQ(response.GetResponseBodyJson(), e.body);
        EXPECT_EQ(response.GetTaskId(), taskId);
        EXPECT_EQ(response.GetCommandId(), CommandId::GetTaskStatus);
    }
    const Json tasks = state()["tasks"];
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0]["polls_answered"], 4);
}

TEST_F(DawSim, ATaskKeepsTheIdItWasGiven)
{
    sim->inject(134, {{.status = 2, .taskId = "bounce-9", .polls = {{.status = 5}}}});
    EXPECT_EQ(call(CommandId::CId_BounceTrack, "{}").GetTaskId(), "bounce-9");
    EXPECT_EQ(call(CommandId::GetTaskStatus, R"({"task_id":"bounce-9"})").GetStatus(),
              CommandStatusType::WaitingForUserInput);
}

TEST_F(DawSim, TaskStatusOfAnUnknownOrMissingTaskFails)
{
    const auto unknown = call(CommandId::GetTaskStatus, R"({"task_id":"nope"})");
    EXPECT_EQ(unknown.GetStatus(), CommandStatusType::Failed);
    EXPECT_EQ(errorType(unknown), "PT_UnknownTask");
    for (const std::string body : {"", "{}", R"({"task_id":5})"}) {
        const auto response = call(CommandId::GetTaskStatus, body);
        EXPECT_EQ(response.GetStatus(), CommandStatusType::Failed) << body;
        EXPECT_EQ(errorType(response), "PT_InvalidParameter") << body;
    }
}

TEST_F(DawSim, TheRequestLogKeepsEachRequestAsSent)
{
    call(CommandId::HostReadyCheck, "{\n  \"is_host_ready\": false\n}");
    client->SetSessionId("s-1");
    call(CommandId::GetSessionName, "");
    call(4242, "\xff raw");

    const std::vector<LoggedRequest> expected{{13, "{\n  \"is_host_ready\": false\n}", ""},
                                              {42, "", "s-1"},
                                              {4242, "\xff raw", "s-1"}};
    EXPECT_EQ(sim->requestLog(), expected);
    EXPECT_EQ(state()["request_count"], 3);

    sim->reset();
    EXPECT_TRUE(sim->requestLog().empty());
}

TEST_F(DawSim, ResetForgetsAnswersTasksAndConnections)
{
    sim->inject(13, {{.status = 4}});
    sim->inject(28, {{.status = 0, .polls = {{.status = 2}}}});
    call(CommandId::ExportMix, "{}");
    call(CommandId::RegisterConnection, kRegisterBody);
    sim->setHostReady(false);

    sim->reset();
    const Json after = state();
    EXPECT_TRUE(after["tasks"].empty());
    EXPECT_TRUE(after["pending_answers"].empty());
    EXPECT_TRUE(after["host"]["connections"].empty());
    EXPECT_EQ(after["host"]["host_ready"], true);
    EXPECT_EQ(call(CommandId::HostReadyCheck, "{}").GetStatus(), CommandStatusType::Completed);
}

TEST_F(DawSim, AnAnswerDelayedPastTheDeadlineFailsTheCall)
{
    client = makeClient(150);
    sim->inject(42, {{.delayMs = 60000}});
    const auto response = call(CommandId::GetSessionName, "");
    EXPECT_EQ(response.GetStatus(), CommandStatusType::NoResponseReceived);
    EXPECT_EQ(response.GetCommandId(), CommandId::GetSessionName);
    EXPECT_EQ(Json::parse(response.GetResponseErrorJson()),
              Json({{"error", "No response from the PTSL host at " + sim->address() + " within 150 ms"}}));
}

TEST_F(DawSim, TheDeadlineEnvironmentVariableOverridesTheConfig)
{
    ::setenv("TANDREL_PTSL_DEADLINE_MS", "120", 1);
    EXPECT_EQ(makeClient(5000)->GetDeadline(), std::chrono::milliseconds(120));
    ::setenv("TANDREL_PTSL_DEADLINE_MS", "soon", 1);
    EXPECT_EQ(makeClient(5000)->GetDeadline(), std::chrono::milliseconds(5000));
    ::unsetenv("TANDREL_PTSL_DEADLINE_MS");
    EXPECT_EQ(makeClient(0)->GetDeadline(), std::chrono::milliseconds(30000));
}

TEST_F(DawSim, TheAddressEnvironmentVariableOverridesTheConfig)
{
    EXPECT_EQ(PTSLC_CPP::CppPTSLClient(PTSLC_CPP::ClientConfig{}).GetAddress(), "127.0.0.1:31416");
    sim->exportAddress();
    PTSLC_CPP::ClientConfig config;
    config.address = "127.0.0.1:1";
    PTSLC_CPP::CppPTSLClient fromEnv(config);
    ::unsetenv("TANDREL_PTSL_ADDRESS");
    ::unsetenv("TANDREL_DAWSIM_CONTROL");
    EXPECT_EQ(fromEnv.GetAddress(), sim->address());
    EXPECT_EQ(fromEnv.SendRequest({CommandId::HostReadyCheck, "{}"}, {}).get().GetStatus(),
              CommandStatusType::Completed);
}

TEST_F(DawSim, TheCompletionCallbackSeesTheResponseBeforeTheFuture)
{
    std::string seen;
    auto future = client->SendRequest({CommandId::HostReadyCheck, "{}"},
                                      [&](const CppPTSLResponse& r) { seen = r.GetResponseBodyJson(); });
    const auto response = future.get();
    EXPECT_EQ(seen, response.GetResponseBodyJson());
    EXPECT_FALSE(seen.empty());
}

TEST_F(DawSim, LaunchAnswersAsToldAndMakesTheHostReady)
{
    sim->setHostReady(false);
    sim->setLaunchResult(false);
    EXPECT_FALSE(client->LaunchProTools());
    EXPECT_EQ(state()["host"]["host_ready"], false);
    sim->setLaunchResult(true);
    EXPECT_TRUE(client->LaunchProTools());
    EXPECT_EQ(state()["host"]["host_ready"], true);
    EXPECT_EQ(state()["host"]["launch_count"], 2);
}

TEST_F(DawSim, AStoppedSimulatorRefusesControlCalls)
{
    sim->stop();
    EXPECT_FALSE(sim->running());
    EXPECT_THROW(sim->requestLog(), std::runtime_error);
    EXPECT_FALSE(client->LaunchProTools());
}

TEST_F(DawSim, ScriptsNobodyKnowsFailAsUnknown)
{
    const ScriptAnswer answer = sim->runScript("GetEngine.applescript", {});
    EXPECT_EQ(answer.exitCode, 1);
    EXPECT_EQ(answer.stdoutText, "");
    EXPECT_EQ(answer.stderrText, "unknown script: GetEngine.applescript\n");
}

TEST_F(DawSim, InjectedScriptAnswersGoFirstAndRunsAreLogged)
{
    sim->injectScript("GetTempo.applescript", {{0, "120.5\n", "", 0}, {2, "", "boom", 0}});
    EXPECT_EQ(sim->runScript("GetTempo.applescript", {}), (ScriptAnswer{0, "120.5\n", "", 0}));
    EXPECT_EQ(sim->runScript("GetTempo.applescript", {"x"}), (ScriptAnswer{2, "", "boom", 0}));
    EXPECT_EQ(sim->runScript("GetTempo.applescript", {}).exitCode, 1);

    const std::vector<LoggedScript> expected{{"GetTempo.applescript", {}},
                                             {"GetTempo.applescript", {"x"}},
                                             {"GetTempo.applescript", {}}};
    EXPECT_EQ(sim->scriptLog(), expected);
}

// The osascript stand-in, run as the command runner runs it.
class FakeOsascript : public DawSim {
protected:
    struct Run {
        int exitCode = -1;
        std::string out;
        std::string err;
    };

    Run run(const QStringList& arguments)
    {
        QProcess process;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TANDREL_DAWSIM_CONTROL", QString::fromStdString(sim->address()));
        process.setProcessEnvironment(environment);
        process.start(QString::fromStdString(binDir() + "/fakebin/osascript"), arguments);
        EXPECT_TRUE(process.waitForFinished(10000));
        return {process.exitCode(), process.readAllStandardOutput().toStdString(),
                process.readAllStandardError().toStdString()};
    }
};

const QString kScript = "-- tandrel-script: SetAbsoluteVolume.applescript\n"
                        "on run argv\n"
                        "  return item 1 of argv\n"
                        "end run\n";

TEST_F(FakeOsascript, HandsTheScriptNameAndArgumentsToTheSimulator)
{
    sim->injectScript("SetAbsoluteVolume.applescript", {{0, "done\n", "", 0}});
    const Run result = run({"-e", kScript, "--", "Vox 1", "audio", "-3.5", ""});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "done\n");
    EXPECT_EQ(result.err, "");
    const std::vector<LoggedScript> expected{
        {"SetAbsoluteVolume.applescript", {"Vox 1", "audio", "-3.5", ""}}};
    EXPECT_EQ(sim->scriptLog(), expected);
}

TEST_F(FakeOsascript, ExitsWithTheSimulatorsCodeAndErrorText)
{
    sim->injectScript("SetAbsoluteVolume.applescript", {{3, "partial", "no such track", 0}});
    const Run result = run({"-e", kScript, "--", "Nope"});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.out, "partial");
    EXPECT_EQ(result.err, "no such track");
}

TEST_F(FakeOsascript, RunsAScriptFileWithItsArguments)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("GetEngine.applescript");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("  -- tandrel-script:   GetEngine.applescript  \r\ntell application \"Pro Tools\"\n");
    file.close();
    sim->injectScript("GetEngine.applescript", {{0, "CoreAudio\n", "", 0}});

    const Run result = run({path, "a"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "CoreAudio\n");
    EXPECT_EQ(sim->scriptLog().at(0), (LoggedScript{"GetEngine.applescript", {"a"}}));
}

TEST_F(FakeOsascript, AScriptWithoutMarkerFailsWithoutAskingTheSimulator)
{
    const Run result = run({"-e", "return 1", "--"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("tandrel-script"), std::string::npos) << result.err;
    EXPECT_TRUE(sim->scriptLog().empty());
}

TEST_F(FakeOsascript, AnUnknownScriptFailsWithTheSimulatorsText)
{
    const Run result = run({"-e", kScript, "--"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "unknown script: SetAbsoluteVolume.applescript\n");
}

TEST_F(FakeOsascript, AGoneSimulatorIsAFailureNotAHang)
{
    sim->stop();
    const Run result = run({"-e", kScript, "--"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("did not run SetAbsoluteVolume.applescript"), std::string::npos)
        << result.err;
}

} // namespace
} // namespace tandrel::test
