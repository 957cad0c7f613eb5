/*
 * Holds the fake's route table and the session route's answer. fakeRoutes builds the table once,
 * as a function-local static, and returns it by reference. script, setAnswer and answerWith look
 * routes up in it by name, and serveHistory relies on the two history names. Every route answers a
 * fixed 200 JSON body except getSession, whose answer mints a new body for each fetch.
 */
#include "FakeBackend.h"

namespace tandrel::fakebackend {

namespace {

ScriptedAnswer ok(std::string body)
{
    return {200, std::move(body)};
}

} // namespace

ScriptedAnswer issuedSession(std::chrono::seconds lifetime)
{
    // The body stays empty because makeBody builds a new one for each request. forSignedInUser
    // makes the backend ask for a valid ID token before it serves this answer.
    ScriptedAnswer answer{200, {}};
    answer.forSignedInUser = true;
    // lifetime is captured by value. Each call mints a new secret from the shared client secrets,
    // so the realtime peers that use the same instance accept it. expiresAt goes out as a JSON
    // number.
    answer.makeBody = [lifetime] {
        const auto secret = peers::ClientSecrets::shared().mint(lifetime);
        return R"({"id":"sess_1","model":"gpt-realtime","client_secret":{"value":")" + secret.value
               + R"(","expires_at":)" + std::to_string(secret.expiresAt) + "}}";
    };
    return answer;
}

const std::vector<FakeRoute>& fakeRoutes()
{
    // The default lifetime of issuedSession applies here; a test that wants another one replaces
    // the answer through setAnswer.
    static const std::vector<FakeRoute> routes{
        {"getUserProfile", "GET", "/users/me",
         ok(R"({"display_name":"Ada","id":"u1","email":"ada@example.com","photo_url":null,"is_active":true,)"
            R"("created_at":"2024-01-02T03:04:05.000Z","updated_at":null,"last_login":null})")},
        {"updateUserProfile", "PUT", "/users/me",
         ok(R"({"display_name":"Ada","id":"u1","email":"ada@example.com","photo_url":null,"is_active":true,)"
            R"("created_at":"2024-01-02T03:04:05.000Z","updated_at":null,"last_login":null})")},
        {"getSession", "GET", "/session", issuedSession()},
        {"listMessagesForOpenaiSession", "GET", "/message-history/by-openai-session/",
         ok(R"({"items":[],"nextCursor":null})")},
        {"listOpenaiSessions", "GET", "/message-history/openai-sessions", ok(R"({"sessionIds":[],"nextCursor":null})")},
        {"saveUserMessage", "POST", "/message-history",
         ok(R"({"userId":"u1","messageId":"m1","timestamp":1700000000000,"stored":true})")},
        {"sendUsage", "POST", "/billing/usage",
         ok(R"({"total_billable_ktokens":1.5,"period_start":"2024-01-01","period_end":"2024-02-01"})")},
        {"processMessage", "POST", "/message",
         ok(R"({"thoughts":"Remove the bus","context":{"operations":[{"operationType":"bus","action":"remove",)"
            R"("trackName":"Bass","numberBus":1}],"message":"Done"},"cost":0.01,"time":1.5})")},
        {"appendSessionPassEntry", "POST", "/session-pass/entry",
         ok(R"({"ok":true,"id":"e1","storedAt":"2024-03-05T14:07:09.123Z"})")},
    };
    return routes;
}

} // namespace tandrel::fakebackend
