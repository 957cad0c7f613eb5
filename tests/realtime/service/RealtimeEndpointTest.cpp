/*
 * Checks that RealtimeEndpoint accepts as base URL only a bare origin, with plain http allowed
 * only on a loopback address. It also checks that its environment variable redirects both the
 * HTTPS and the WebSocket realtime URLs.
 */
#include "realtime/RealtimeEndpoint.h"

#include "core/errors/AppError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace tandrel::realtime {
namespace {

TEST(RealtimeEndpoint, ABaseUrlIsAnOriginAndPlainHttpOnlyOnLoopback)
{
    struct Case {
        const char* text;
        const char* origin; // null: refused
    };
    // Refused: non-loopback http, other schemes, credentials, a path, query, fragment, a missing
    // scheme and the empty string. A lone trailing slash is accepted and dropped.
    const std::vector<Case> cases = {
        {"https://api.openai.com", "https://api.openai.com"},
        {"https://realtime.example:8443/", "https://realtime.example:8443"},
        {"http://127.0.0.1:4711", "http://127.0.0.1:4711"},
        {"http://[::1]:4711", "http://[::1]:4711"},
        {"http://realtime.example", nullptr},
        {"http://10.0.0.5:80", nullptr},
        {"ftp://127.0.0.1", nullptr},
        {"https://user:pw@api.example", nullptr},
        {"https://api.example/v1/realtime", nullptr},
        {"https://api.example?x=1", nullptr},
        {"https://api.example#top", nullptr},
        {"api.example", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Accepted text comes back normalised to its origin; refused text throws ArgumentError.
        if (c.origin)
            EXPECT_EQ(RealtimeEndpoint::checkedBaseUrl(c.text), c.origin);
        else
            EXPECT_THROW(RealtimeEndpoint::checkedBaseUrl(c.text), ArgumentError);
    }
}

TEST(RealtimeEndpoint, TheEnvironmentPointsBothEndpointsElsewhere)
{
    ::setenv(RealtimeEndpoint::environmentVariable, "http://127.0.0.1:4711", 1);
    // The realtime path is appended to the origin; http maps to ws and https to wss.
    EXPECT_EQ(RealtimeEndpoint::httpsUrl(), "http://127.0.0.1:4711/v1/realtime");
    EXPECT_EQ(RealtimeEndpoint::webSocketUrl(), "ws://127.0.0.1:4711/v1/realtime");
    ::setenv(RealtimeEndpoint::environmentVariable, "https://realtime.example", 1);
    EXPECT_EQ(RealtimeEndpoint::webSocketUrl(), "wss://realtime.example/v1/realtime");
    ::unsetenv(RealtimeEndpoint::environmentVariable);
    EXPECT_EQ(RealtimeEndpoint::baseUrl(), RealtimeEndpoint::checkedBaseUrl(RealtimeEndpoint::builtInBaseUrl()));
}

} // namespace
} // namespace tandrel::realtime
