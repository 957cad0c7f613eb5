/*
 * Checks that the permission repository sends one "requestPermissions" call over the method
 * channel naming its three permissions in order, turns the host's reply into a per-permission
 * result map, and lets channel errors reach the caller. HostHandler stands in for the host: while
 * it lives it is the channel's handler, and it records each call and answers with one fixed reply.
 * Its destructor clears the handler, so a test that runs with no HostHandler finds nobody
 * answering. Each test drives the repository's coroutine to completion with test::run.
 */
#include "core/repositories/AppPermissionRepositoryImpl.h"

#include "core/errors/AppError.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace tandrel {
namespace {

using Results = std::map<Permission, PermissionRequestResult>;
// Short names for the values in the expected maps below.
constexpr auto success = PermissionRequestResult::success;
constexpr auto fail = PermissionRequestResult::fail;

// The host's side of the channel for one test: records the calls and answers with `reply`.
class HostHandler {
public:
    explicit HostHandler(Json reply) : m_reply(std::move(reply))
    {
        // The lambda captures this, so every call lands in this object's calls vector and gets
        // this object's reply.
        MethodChannel::setHandler(AppPermissionRepositoryImpl::channelName,
                                  [this](std::string method, Json arguments) { return answer(std::move(method), std::move(arguments)); });
    }
    // An empty handler leaves the channel unanswered, which the first check in
    // ChannelFailuresReachTheCaller relies on.
    ~HostHandler() { MethodChannel::setHandler(AppPermissionRepositoryImpl::channelName, {}); }

    std::vector<std::pair<std::string, Json>> calls;

private:
    QCoro::Task<Json> answer(std::string method, Json arguments)
    {
        calls.emplace_back(std::move(method), std::move(arguments));
        // The stored reply is copied, so repeated calls all get the same answer and m_reply is
        // never consumed.
        Json reply = m_reply;
        co_return reply;
    }

    Json m_reply;
};

TEST(AppPermissionRepository, AsksForEveryPermissionByNameInOrder)
{
    HostHandler host(Json::object());
    AppPermissionRepositoryImpl repository;
    test::run(repository.requestAndWaitForPermissions());
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].first, "requestPermissions");
    // dump() gives exact text, so both the key and the order microphone, documentsDirectory,
    // accessibility are checked.
    EXPECT_EQ(host.calls[0].second.dump(), R"({"permissions":["microphone","documentsDirectory","accessibility"]})");
}

TEST(AppPermissionRepository, RepliesMapToResults)
{
    struct Case {
        const char* name;
        const char* reply;
        Results expected;
    };
    // A null or empty reply gives an empty map, and a permission missing from the reply is left
    // out rather than failed. Only the exact lowercase text "success" succeeds, and other texts or
    // non-texts fail. Names match case-sensitively, so "Microphone" and "camera" are dropped.
    const std::vector<Case> cases = {
        {"null reply", "null", {}},
        {"empty map", "{}", {}},
        {"one granted, one refused, one unanswered", R"({"microphone":"success","documentsDirectory":"fail"})",
         {{Permission::microphone, success}, {Permission::documentsDirectory, fail}}},
        {"all three", R"({"accessibility":"success","microphone":"success","documentsDirectory":"success"})",
         {{Permission::microphone, success}, {Permission::documentsDirectory, success}, {Permission::accessibility, success}}},
        {"only the exact text succeeds",
         R"({"microphone":"Success","documentsDirectory":"success ","accessibility":"granted"})",
         {{Permission::microphone, fail}, {Permission::documentsDirectory, fail}, {Permission::accessibility, fail}}},
        {"values that are not texts fail", R"({"microphone":true,"accessibility":null})",
         {{Permission::microphone, fail}, {Permission::accessibility, fail}}},
        {"unknown names are left out", R"({"camera":"success","Microphone":"success","accessibility":"success"})",
         {{Permission::accessibility, success}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host and repository for each case keep recorded calls from carrying over. The
        // host's destructor at the end of the iteration clears the channel.
        HostHandler host(Json::parse(c.reply));
        AppPermissionRepositoryImpl repository;
        EXPECT_EQ(test::run(repository.requestAndWaitForPermissions()), c.expected);
    }
}

TEST(AppPermissionRepository, ChannelFailuresReachTheCaller)
{
    AppPermissionRepositoryImpl repository;
    // Nobody answers the channel.
    EXPECT_THROW(test::run(repository.requestAndWaitForPermissions()), MissingPluginError);

    // The co_return is never reached, but it makes the lambda a coroutine, so the exception
    // travels in the task and is rethrown when test::run awaits it.
    MethodChannel::setHandler(AppPermissionRepositoryImpl::channelName, [](std::string, Json) -> QCoro::Task<Json> {
        throw MethodNotImplementedError("requestPermissions");
        co_return Json();
    });
    EXPECT_THROW(test::run(repository.requestAndWaitForPermissions()), MethodNotImplementedError);
    // Clears the throwing handler before the next part installs its own.
    MethodChannel::setHandler(AppPermissionRepositoryImpl::channelName, {});

    // A JSON list where a map is expected ends in FormatError rather than an empty result.
    HostHandler listReply(Json::parse(R"(["microphone"])"));
    EXPECT_THROW(test::run(repository.requestAndWaitForPermissions()), FormatError);
}

} // namespace
} // namespace tandrel
