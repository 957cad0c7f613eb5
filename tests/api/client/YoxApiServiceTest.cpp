/*
 * Tests YoxApiService, the layer over the generated client that returns the bare YOXResponse and
 * turns failures into a GeneralError, logging one line that starts with the failure prefix. Each
 * test captures the log, scripts the fake backend, and gets the thrown GeneralError through
 * processMessageFailure, then checks its message and how many prefixed lines were written.
 * Failures with a status put it in the message, transport failures say Unknown, a null record has
 * its own message and no log line, and other exception types pass through unchanged. The last test
 * checks that create takes its base URL from the environment and wires in the interceptors it is
 * given.
 */
#include "ClientTestBed.h"

#include "api/ApiConfig.h"
#include "core/errors/GeneralError.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tandrel {
namespace {

using api::Builder;
using api::YOXRequest;
using api::YoxApiService;

YOXRequest sampleRequest()
{
    return YOXRequest::create([](Builder<YOXRequest>& b) { b.set<&YOXRequest::prompt>("Remove bus 1 of Bass"); });
}

// The general error processMessage raised; fails the test when there was none or another.
GeneralError processMessageFailure(YoxApiService& service)
{
    // The GeneralError is returned by value, so the caller can still inspect it after the try
    // block ends.
    try {
        test::run(service.processMessage(sampleRequest()));
    } catch (const GeneralError& error) {
        return error;
    }
    ADD_FAILURE() << "no general error";
    // A placeholder so the function still returns after ADD_FAILURE, which records the failure
    // without stopping the test.
    return GeneralError("");
}

// The start of every failure log line. Counting lines that begin with it shows how many times the
// service logged.
const std::string failedPrefix = "❌ API Request Failed: ";

TEST(YoxApiServiceTest, GivesTheReplyRecordWithoutLogging)
{
    test::LogCapture log;
    test::ClientTestBed bed;
    const api::YOXResponse response = test::run(bed.service.processMessage(sampleRequest()));
    EXPECT_EQ(response.thoughts, "Remove the bus");
    EXPECT_EQ(response.context.operations.size(), 1u);
    // A successful reply writes no failure line.
    EXPECT_EQ(log.countLinesStartingWith(failedPrefix), 0);
}

TEST(YoxApiServiceTest, UnreadableReplyLogsItsBodyAndFailsWithItsStatus)
{
    test::LogCapture log;
    test::ClientTestBed bed;
    // Valid JSON that fails to decode, so the service logs the body itself in an unquoted text
    // form and reports the 200 status.
    bed.backend.script("processMessage",
                       {{200, R"({"thoughts":"x","context":{"operations":[{"operationType":"bus","action":"remove",)"
                              R"("trackName":"Bass","numberBus":1},{"operationType":"Bus","action":"remove"}]}})"}});

    const GeneralError error = processMessageFailure(bed.service);

    EXPECT_EQ(error.message(), "API Request Failed: 200");
    // what() adds an "Exception: " prefix to message().
    EXPECT_STREQ(error.what(), "Exception: API Request Failed: 200");
    EXPECT_EQ(log.countLinesStartingWith(failedPrefix), 1);
    EXPECT_TRUE(log.contains(failedPrefix + "{thoughts: x, context: {operations: [{operationType: bus, action: remove, "
                                            "trackName: Bass, numberBus: 1}, {operationType: Bus, action: remove}]}}"))
        << log.text();
}

TEST(YoxApiServiceTest, ErrorStatusLogsTheBodysTextFormAndFailsWithTheStatus)
{
    test::LogCapture log;
    test::ClientTestBed bed;
    bed.backend.script("processMessage", {{500, R"({"detail":"boom","code":7})"}});

    const GeneralError error = processMessageFailure(bed.service);

    EXPECT_EQ(error.message(), "API Request Failed: 500");
    EXPECT_EQ(log.countLinesStartingWith(failedPrefix), 1);
    // The error body is logged in the same unquoted text form as an unreadable reply.
    EXPECT_TRUE(log.contains(failedPrefix + "{detail: boom, code: 7}")) << log.text();
}

TEST(YoxApiServiceTest, DeepErrorBodyLogsTheBoundItBrokeAndFailsWithTheStatus)
{
    // Both depths are far past the 64-level bound, and the larger one shows the rejection holds
    // however far past the bound the input goes.
    for (const std::size_t depth : {10'000u, 1'000'000u}) {
        test::LogCapture log;
        test::ClientTestBed bed;
        // depth opening brackets followed by as many closing ones: valid JSON nested depth levels
        // deep.
        bed.backend.script("processMessage", {{500, std::string(depth, '[') + std::string(depth, ']')}});

        const GeneralError error = processMessageFailure(bed.service);

        EXPECT_EQ(error.message(), "API Request Failed: 500");
        // Instead of the body, the log line names the route and the 64-level bound it broke, and
        // exactly one such line is written.
        EXPECT_EQ(log.countLinesStartingWith(failedPrefix
                                             + "POST /message: the error reply nests deeper than 64 levels"),
                  1)
            << log.text().substr(0, 400);
    }
}

// On a 200, the same bound gives a FormatError that comes out of the service as it is, not as a
// GeneralError.
TEST(YoxApiServiceTest, DeepReplyIsAClearError)
{
    for (const std::size_t depth : {10'000u, 1'000'000u}) {
        test::ClientTestBed bed;
        bed.backend.script("processMessage", {{200, std::string(depth, '[') + std::string(depth, ']')}});
        try {
            test::run(bed.service.processMessage(sampleRequest()));
            ADD_FAILURE() << depth << " parsed";
        } catch (const FormatError& error) {
            EXPECT_EQ(std::string(error.what()), "POST /message: the reply nests deeper than 64 levels");
        }
    }
}

TEST(YoxApiServiceTest, RedirectToAnotherOriginIsRefusedAndTheOtherHostSeesNothing)
{
    test::LogCapture log;
    test::ClientTestBed bed;
    fakebackend::FakeBackend elsewhere;
    bed.tokens->token = "tok-private";
    // A 307 pointing at a second fake backend. The client refuses to follow across origins, so the
    // private token never reaches the other host, and with no final status the message says
    // Unknown.
    fakebackend::ScriptedAnswer redirect{307, ""};
    redirect.headers = {{"Location", elsewhere.baseUrl() + "/message"}};
    bed.backend.script("processMessage", {redirect});

    const GeneralError error = processMessageFailure(bed.service);

    EXPECT_EQ(error.message(), "API Request Failed: Unknown");
    EXPECT_TRUE(log.contains(failedPrefix + "POST /message: the server redirected to another origin")) << log.text();
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST(YoxApiServiceTest, RefusedConnectionLogsTheErrorMessageAndFailsWithUnknown)
{
    test::LogCapture log;
    // deadBaseUrl gives the address of a backend already destroyed, so the connection is refused.
    YoxApiService service(std::make_shared<api::TandrelApi>(test::deadBaseUrl(),
                                                            std::vector<std::shared_ptr<HttpInterceptor>>{}));

    const GeneralError error = processMessageFailure(service);

    EXPECT_EQ(error.message(), "API Request Failed: Unknown");
    EXPECT_EQ(log.countLinesStartingWith(failedPrefix), 1);
    EXPECT_EQ(log.countLinesStartingWith(failedPrefix + "POST /message: the connection was refused"), 1) << log.text();
}

// A null record fails with its own message and, unlike the other failures, logs no prefixed line.
TEST(YoxApiServiceTest, NullReplyIsReceivedNullResponse)
{
    test::LogCapture log;
    test::ClientTestBed bed;
    bed.backend.script("processMessage", {{200, "null"}});

    const GeneralError error = processMessageFailure(bed.service);

    EXPECT_EQ(error.message(), "Received null response from API");
    EXPECT_EQ(log.countLinesStartingWith(failedPrefix), 0);
}

TEST(YoxApiServiceTest, OtherFailuresPassUnchanged)
{
    test::ClientTestBed bed;
    // With the token source failing, the AuthenticationError comes out as it is and nothing
    // reaches the backend.
    bed.tokens->fails = true;
    EXPECT_THROW(test::run(bed.service.processMessage(sampleRequest())), AuthenticationError);
    EXPECT_TRUE(bed.backend.requests().empty());
}

TEST(YoxApiServiceTest, CreateTakesTheEnvironmentsBaseUrlAndTheInterceptors)
{
    // Each environment, including both spellings of production, must give whatever
    // ApiConfig::getBaseUrl returns for it.
    for (const std::string environment : {"localhost", "staging", "production", "Production", "dev"}) {
        AppConfig config;
        config.environment = environment;
        // test::run resolves the asynchronous create to the service pointer.
        const auto service = test::run(YoxApiService::create(config, {}));
        const auto& options = service->tandrelApi()->httpClient().options();
        EXPECT_EQ(options.baseUrl, ApiConfig::getBaseUrl(environment)) << environment;
    }

    // The interceptors given are the ones the requests go through.
    test::ClientTestBed bed;
    AppConfig config;
    config.environment = "localhost";
    const auto service =
        test::run(YoxApiService::create(config, {std::make_shared<AuthInterceptor>(bed.tokens)}));
    EXPECT_EQ(service->tandrelApi()->httpClient().options().baseUrl, "http://127.0.0.1:8000");
    bed.tokens->fails = true;
    EXPECT_THROW(test::run(service->processMessage(sampleRequest())), AuthenticationError);
    // One call on the shared token source shows the request went through the interceptor passed to
    // create.
    EXPECT_EQ(bed.tokens->calls, 1);
}

} // namespace
} // namespace tandrel
