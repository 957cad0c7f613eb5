#include "api/http/HttpError.h"
#include "core/account/IdentityToolkitClient.h"
#include "fakebackend/FakeBackend.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tandrel {
namespace {

using fakebackend::FakeBackend;
using fakebackend::ScriptedAnswer;

// The account service's two bases on one loopback stand-in that answers every call the same.
AccountSettings settingsFor(const FakeBackend& service)
{
    // Both bases point at one backend under different path prefixes, so sign-in and refresh both
    // land on the scripted unknown-route answer.
    AccountSettings settings;
    settings.identityToolkitUrl = service.baseUrl() + "/identitytoolkit.googleapis.com";
    settings.secureTokenUrl = service.baseUrl() + "/securetoken.googleapis.com";
    // The key, password and refresh token all contain "private", so the redirect test can check
    // that none of them appears in error text.
    settings.apiKey = "key-private";
    return settings;
}

QCoro::Task<void> signIn(IdentityToolkitClient& client)
{
    co_await client.signInWithPassword("ada@example.com", "password-private");
}

QCoro::Task<void> refresh(IdentityToolkitClient& client)
{
    co_await client.refresh("refresh-private");
}

const struct {
    const char* name;
    std::function<QCoro::Task<void>(IdentityToolkitClient&)> call;
} calls[] = {{"sign-in", signIn}, {"refresh", refresh}};

TEST(IdentityToolkitClientTest, RedirectToAnotherOriginIsRefusedAndCarriesNothingThere)
{
    FakeBackend service;
    FakeBackend elsewhere;
    IdentityToolkitClient client(settingsFor(service));
    for (const int status : {302, 307, 308}) {
        ScriptedAnswer redirect{status, ""};
        redirect.headers = {{"Location", elsewhere.baseUrl() + "/v1/token"}};
        service.setUnknownRouteAnswer(redirect);
        for (const auto& call : calls) {
            try {
                test::run(call.call(client));
                ADD_FAILURE() << call.name << " " << status << " followed";
            } catch (const HttpError& error) {
                EXPECT_EQ(error.kind(), HttpErrorKind::redirectRefused) << call.name << ": " << error.what();
                const std::string text = error.what();
                EXPECT_NE(text.find("redirected to another origin"), std::string::npos) << text;
                EXPECT_EQ(text.find("private"), std::string::npos) << text;
            }
        }
    }
    // Three statuses times two calls make six requests to the service and none to the other
    // origin, so no redirect was followed.
    EXPECT_EQ(service.requests().size(), 6u);
    EXPECT_TRUE(elsewhere.requests().empty());
}

// tooDeep must end as FormatError; tooLarge and failedExchange must end as HttpError of their
// kinds.
enum class Outcome { tooDeep, tooLarge, failedExchange };

TEST(IdentityToolkitClientTest, DeepRepliesAreClearErrorsOnBothRoads)
{
    FakeBackend service;
    IdentityToolkitClient client(settingsFor(service));
    const struct {
        std::size_t depth;
        int status;
        Outcome outcome;
    } cases[] = {
        {10'000, 200, Outcome::tooDeep},
        // An error body that cannot be read is no refusal of the service's: a failed exchange.
        {10'000, 400, Outcome::failedExchange},
        // Past the account replies' size cap before any nesting is looked at.
        {1'000'000, 200, Outcome::tooLarge},
        {1'000'000, 400, Outcome::tooLarge},
    };
    for (const auto& c : cases) {
        // The body opens an error key and then nests depth arrays. 10 000 levels passes the
        // 64-level limit the message names, and 1 000 000 levels make a body of about two million
        // bytes.
        service.setUnknownRouteAnswer(
            {c.status, R"({"error":)" + std::string(c.depth, '[') + std::string(c.depth, ']') + "}"});
        for (const auto& call : calls) {
            const std::string name = std::string(call.name) + " " + std::to_string(c.depth) + " "
                                     + std::to_string(c.status);
            try {
                test::run(call.call(client));
                ADD_FAILURE() << name << " accepted";
            } catch (const HttpError& error) {
                EXPECT_NE(c.outcome, Outcome::tooDeep) << name << ": " << error.what();
                EXPECT_EQ(error.kind(), c.outcome == Outcome::tooLarge ? HttpErrorKind::replyTooLarge
                                                                       : HttpErrorKind::badResponse)
                    << name;
            } catch (const FormatError& error) {
                EXPECT_EQ(c.outcome, Outcome::tooDeep) << name << ": " << error.what();
                EXPECT_NE(std::string(error.what()).find("the reply nests deeper than 64 levels"), std::string::npos)
                    << error.what();
            } catch (const AppError& error) {
                ADD_FAILURE() << name << " read as the service's refusal: " << error.what();
            }
        }
    }
}

} // namespace
} // namespace tandrel
