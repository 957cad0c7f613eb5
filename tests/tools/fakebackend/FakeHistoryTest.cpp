// The fake backend's history: a session can fail whole or on one page of its own.
#include "fakebackend/FakeHistory.h"

#include "core/json/Json.h"
#include "support/TestSupport.h"
#include "tools/peers/RawHttp.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tandrel::fakebackend {
namespace {

// Builds the raw GET for one page of a session's history, two items at most; without a cursor it
// asks for the first page, so session "fine" at cursor "fine:4" gives
// "/message-history/by-openai-session/fine?limit=2&cursor=fine:4".
std::string pageRequest(const std::string& session, const std::optional<std::string>& cursor)
{
    return "GET /message-history/by-openai-session/" + session + "?limit=2" + (cursor ? "&cursor=" + *cursor : "")
           + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// Builds a session of the given number of user messages whose item IDs are the session ID, a dash
// and the index, one second (1000) apart in time; sessionOf("down", 7) holds down-0 to down-6.
FakeHistorySession sessionOf(std::string id, int messages)
{
    FakeHistorySession session{std::move(id), {}};
    for (int m = 0; m < messages; ++m)
        session.items.push_back({"message " + std::to_string(m), "user", 1'700'000'000'000 + m * 1000,
                                 session.id + "-" + std::to_string(m)});
    return session;
}

TEST(FakeHistory, ASessionFailsOnTheOnePageNamedOrOnEveryPage)
{
    auto partWay = sessionOf("part-way", 7);
    partWay.failsWith = 503;
    // Pages count from zero at two items each, so page 2 is the one at cursor "part-way:4"; the
    // pages before and after it still answer.
    partWay.failingPage = 2;
    auto down = sessionOf("down", 7);
    // With no failing page set, every page fails, from the start as from any cursor.
    down.failsWith = 500;
    FakeBackend backend;
    serveHistory(backend, {sessionOf("fine", 7), partWay, down}, 50, 2);

    struct Case {
        std::string session;
        std::optional<std::string> cursor;
        int status;
        std::vector<std::string> itemIds; // of an answered page
        std::optional<std::string> nextCursor;
    };
    // Seven items at two a page leave one item on the last page, at cursor ":6", which gives no
    // next cursor; the page after the failing one answers normally.
    const std::vector<Case> cases = {
        {"part-way", std::nullopt, 200, {"part-way-0", "part-way-1"}, "part-way:2"},
        {"part-way", "part-way:2", 200, {"part-way-2", "part-way-3"}, "part-way:4"},
        {"part-way", "part-way:4", 503, {}, std::nullopt},
        {"part-way", "part-way:6", 200, {"part-way-6"}, std::nullopt},
        {"down", std::nullopt, 500, {}, std::nullopt},
        {"down", "down:4", 500, {}, std::nullopt},
        {"fine", "fine:4", 200, {"fine-4", "fine-5"}, "fine:6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.session + " at " + c.cursor.value_or("the start"));
        const auto answer = test::rawExchange(backend.port(), pageRequest(c.session, c.cursor));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status) << answer->head;
        // A refused page is checked by its status alone.
        if (c.status != 200)
            continue;
        const Json body = Json::parse(answer->body);
        std::vector<std::string> ids;
        for (const auto& item : body.at("items"))
            ids.push_back(item.at("openAiSession").at("itemId").get<std::string>());
        EXPECT_EQ(ids, c.itemIds);
        // A null next cursor is mapped to nothing so it compares with the case's expectation.
        EXPECT_EQ(body.at("nextCursor").is_null() ? std::nullopt : std::optional(body.at("nextCursor").get<std::string>()),
                  c.nextCursor);
    }
}

} // namespace
} // namespace tandrel::fakebackend
