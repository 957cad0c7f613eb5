#include "api/routes/BackendTestBed.h"
#include "core/async/UncaughtErrors.h"
#include "core/costs/AgentSessionRepositoryImpl.h"
#include "core/costs/CostsRepositoryImpl.h"
#include "core/costs/RecordingSessionPass.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QHostAddress>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

using namespace tandrel;
using namespace tandrel::test;
using fakebackend::ScriptedAnswer;

namespace {

const std::string secretToken = "tok-usage-7f3a";
const auto reportTime = std::chrono::system_clock::time_point(std::chrono::milliseconds(1'709'647'629'123));

// Counts what reaches the uncaught-error handler while it lives.
struct UncaughtErrorCount {
    int count = 0;
    UncaughtErrorHandler previous = setUncaughtErrorHandler([this](std::exception_ptr) { ++count; });
    ~UncaughtErrorCount() { setUncaughtErrorHandler(previous); }
};

struct Report {
    BackendTestBed bed;
    std::shared_ptr<AgentSessionRepositoryImpl> repository = std::make_shared<AgentSessionRepositoryImpl>(
        std::shared_ptr<YoxApi>(&bed.api, [](YoxApi*) {}), [] { return reportTime; });

    Report() { bed.tokens->token = secretToken; }

    std::vector<fakebackend::RecordedRequest> usageRequests() const
    {
        std::vector<fakebackend::RecordedRequest> out;
        for (const auto& request : bed.backend.requests())
            if (request.route == "sendUsage")
                out.push_back(request);
        return out;
    }
};

// A loopback port that nothing listens on.
std::uint16_t closedPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    const auto port = server.serverPort();
    server.close();
    return port;
}

const char* usageJson = R"({"total_tokens":1500,"input_tokens":1000,"output_tokens":500,)"
                        R"("input_token_details":{"cached_tokens":0,"text_tokens":1000,"audio_tokens":0,)"
                        R"("cached_tokens_details":null},"output_token_details":null})";

} // namespace

TEST(AgentSessionRepository, TheIdempotencyKeyNamesSessionResponseAndSequence)
{
    EXPECT_EQ(AgentSessionRepositoryImpl::idempotencyKey("s1", "r1", 3), "usage:s1:r1:3");
    EXPECT_NE(AgentSessionRepositoryImpl::idempotencyKey("s1", "r1", 3),
              AgentSessionRepositoryImpl::idempotencyKey("s1", "r1", 4));
}

TEST(AgentSessionRepository, PostsOneRealtimeIncrementWithTheUsageUnchanged)
{
    Report report;
    run(report.repository->onUsageDataAvailable(Json::parse(usageJson), "r1", 3, "s1"));

    const auto requests = report.usageRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/billing/usage");
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer " + secretToken);
    const std::string time = IsoDateTime::local(reportTime).toIso8601();
    EXPECT_EQ(time.back(), '3') << "local time, no zone suffix: " << time;
    EXPECT_EQ(Json::parse(requests[0].body).dump(),
              R"({"increments":[{"session_id":"s1","sequence_no":3,"idempotency_key":"usage:s1:r1:3",)"
              R"("provider":"openai","model":"gpt-realtime","timestamp":")"
                  + time + R"(","provider_usage":)" + Json::parse(usageJson).dump() + R"(}],"channel":"realtime"})");
}

enum class Failure { serverError, droppedConnection, refusedConnection, unreadableReply };

struct FailureCase {
    const char* name;
    Failure failure;
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

class UsageReportFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(UsageReportFailure, IsAWarningThatRaisesNothingAndShowsNoSecret)
{
    LogCapture log;
    UncaughtErrorCount uncaught;
    Report report;
    // The backend echoing the token must not bring it into the log either.
    const std::string echo = R"({"detail":"bad token )" + secretToken + R"("})";
    std::unique_ptr<HttpClient> refusing;
    std::shared_ptr<YoxApi> api(&report.bed.api, [](YoxApi*) {});
    switch (GetParam().failure) {
    case Failure::serverError: report.bed.backend.setAnswer("sendUsage", {500, echo}); break;
    case Failure::droppedConnection: report.bed.backend.setAnswer("sendUsage", {200, "", {}, true}); break;
    case Failure::unreadableReply: report.bed.backend.setAnswer("sendUsage", {200, echo}); break;
    case Failure::refusedConnection: {
        const auto port = closedPort();
        ASSERT_NE(port, 0);
        auto options = ApiConfig::yoxApiClientOptions("localhost");
        options.baseUrl = "http://127.0.0.1:" + std::to_string(port);
        refusing = std::make_unique<HttpClient>(options, std::vector<std::shared_ptr<HttpInterceptor>>{
                                                             std::make_shared<AuthInterceptor>(report.bed.tokens)});
        api = std::make_shared<YoxApiImpl>(*refusing);
        break;
    }
    }
    AgentSessionRepositoryImpl repository(api);

    EXPECT_NO_THROW(run(repository.onUsageDataAvailable(Json::parse(usageJson), "r1", 1, "sess_8")));

    EXPECT_EQ(log.countLinesStartingWith("Unable to write usage for session sess_8"), 1) << log.text();
    EXPECT_EQ(log.text().find(secretToken), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("idempotency_key"), std::string::npos) << "the request body is not logged";
    EXPECT_EQ(uncaught.count, 0);
    // Qt sends a request again once when the connection closes before any answer; that copy
    // carries the same key, so the backend bills it once. Our side never retries.
    const auto sent = report.usageRequests();
    for (const auto& request : sent)
        EXPECT_EQ(Json::parse(request.body).at("increments").at(0).at("idempotency_key"), "usage:sess_8:r1:1");
    const bool answered = GetParam().failure == Failure::serverError || GetParam().failure == Failure::unreadableReply;
    if (answered) {
        EXPECT_EQ(sent.size(), 1u) << "no retry";
    }
}

INSTANTIATE_TEST_SUITE_P(Failures, UsageReportFailure,
                         testing::Values(FailureCase{"ServerError", Failure::serverError},
                                         FailureCase{"DroppedConnection", Failure::droppedConnection},
                                         FailureCase{"RefusedConnection", Failure::refusedConnection},
                                         FailureCase{"UnreadableReply", Failure::unreadableReply}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CostsAndReport, AResponseIsReportedAtTheBackendAndPricedIntoTheSessionPass)
{
    UncaughtErrorCount uncaught;
    Report report;
    auto pass = std::make_shared<RecordingSessionPass>();
    CostsRepositoryImpl costs(pass, std::make_shared<ModelCostsDatasource>(), report.repository);
    const auto usage = OpenAiUsage::fromJson(Json::parse(usageJson));

    run(costs.onUsageDataAvailable(usage, "gpt-realtime", "resp_9", "sess_4", 2));

    ASSERT_TRUE(waitUntil([&] { return report.usageRequests().size() == 1; }));
    const Json body = Json::parse(report.usageRequests()[0].body);
    EXPECT_EQ(body.at("increments").at(0).at("idempotency_key"), "usage:sess_4:resp_9:2");
    EXPECT_EQ(body.at("increments").at(0).at("provider_usage"), usage.toJson());
    ASSERT_EQ(pass->costs.size(), 1u);
    EXPECT_EQ(pass->costs[0], CostsRepositoryImpl::calculateCosts(usage, ModelCostsDatasource{}.getDefaultModelCosts())
                                  .toJson());
    EXPECT_EQ(uncaught.count, 0);
}

TEST(CostsAndReport, AFailedReportLeavesTheCostsAddedAndReachesNoCrashReport)
{
    LogCapture log;
    UncaughtErrorCount uncaught;
    Report report;
    report.bed.backend.setAnswer("sendUsage", {500, "{}"});
    auto pass = std::make_shared<RecordingSessionPass>();
    CostsRepositoryImpl costs(pass, std::make_shared<ModelCostsDatasource>(), report.repository);

    EXPECT_NO_THROW(run(costs.onUsageDataAvailable(OpenAiUsage::fromJson(Json::parse(usageJson)), "gpt-realtime",
                                                   "resp_1", "sess_5", 1)));

    EXPECT_EQ(pass->costs.size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return log.contains("Unable to write usage for session sess_5"); })) << log.text();
    processEvents();
    EXPECT_EQ(uncaught.count, 0);
    EXPECT_EQ(report.usageRequests().size(), 1u);
}
