/*
 * Checks the user-profile repository against an auth emulator and a fake backend whose answers can
 * be scripted per route. The fixture builds an AccountTestBed, creates the repository over the
 * bed's api, auth and account objects, and records every value the profile stream publishes before
 * it starts the bed. The tests cover several cases. After sign-up, the account's display name is
 * pushed to "updateUserProfile", and a failed push is only logged. A fetch while signed out gives
 * nothing. A fetch publishes the backend's profile, or falls back to the account's name when the
 * backend fails or omits display_name. Signing out publishes an empty value.
 */
#include "core/account/EmulatorTestBed.h"

#include "core/repositories/UserProfileRepositoryImpl.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

using fakebackend::ScriptedAnswer;

class UserProfileRepositoryTest : public ::testing::Test {
protected:
    // The stream is subscribed before start(), so the first value published after start is
    // recorded too.
    void SetUp() override
    {
        TANDREL_REQUIRE_AUTH_EMULATOR();
        bed = std::make_unique<test::AccountTestBed>();
        profiles = std::make_unique<UserProfileRepositoryImpl>(*bed->api, *bed->auth, *bed->account);
        subscription = profiles->userProfileStream().listen(
            [this](const std::optional<UserProfileData>& p) { published.push_back(p); });
        bed->start();
    }

    // Collects the recorded requests whose route matches, in the order the backend recorded them.
    std::vector<const fakebackend::RecordedRequest*> requestsOf(const std::string& route) const
    {
        std::vector<const fakebackend::RecordedRequest*> found;
        for (const auto& request : bed->backend.requests())
            if (request.route == route)
                found.push_back(&request);
        return found;
    }

    // An ASSERT failure here ends only this helper, not the calling test.
    void signUp(const std::string& name, const std::string& lastName)
    {
        test::run(bed->auth->createAccount("ada@example.com", name, lastName, "s3cret-pass"));
        ASSERT_TRUE(bed->waitForStatuses(2));
    }

    std::unique_ptr<test::AccountTestBed> bed;
    std::unique_ptr<UserProfileRepositoryImpl> profiles;
    // Holds every published value in order; the first is std::nullopt while nobody is signed in.
    std::vector<std::optional<UserProfileData>> published;
    // Declared last so it is destroyed first, which detaches the listener before the vector it
    // writes to goes away.
    Subscription subscription;
};

TEST_F(UserProfileRepositoryTest, TheAccountsDisplayNameIsSentWithEveryOtherKeyNull)
{
    signUp("Ada", "Lovelace");
    // The push happens asynchronously after sign-up, and earlier PUTs may not carry the name yet,
    // so the test waits for one that does.
    ASSERT_TRUE(test::waitUntil([&] {
        for (const auto* put : requestsOf("updateUserProfile"))
            if (put->body.find("Ada Lovelace") != std::string::npos)
                return true;
        return false;
    }));
    const auto puts = requestsOf("updateUserProfile");
    // The first and last names are joined with one space; every other key is null except
    // is_active, which is true.
    EXPECT_EQ(Json::parse(puts.back()->body),
              Json::parse(R"({"display_name":"Ada Lovelace","id":null,"email":null,"photo_url":null,)"
                          R"("is_active":true,"created_at":null,"updated_at":null,"last_login":null})"));
    // Each PUT went with the signed-in user's token, and none reached the stream.
    for (const auto* put : puts)
        EXPECT_TRUE(put->header("Authorization"));
    // Only the initial empty value was published; pushing the profile never feeds the stream.
    EXPECT_EQ(published, std::vector<std::optional<UserProfileData>>{std::nullopt});
}

TEST_F(UserProfileRepositoryTest, AFailedSyncIsAWarning)
{
    // The failure is scripted before sign-up, so the push that follows sign-up gets the 503.
    bed->backend.setAnswer("updateUserProfile", ScriptedAnswer{503, R"({"detail":"down"})"});
    test::LogCapture log;
    signUp("Ada", "Lovelace");
    EXPECT_TRUE(test::waitUntil([&] { return log.countLinesStartingWith("Failed to sync profile with server") > 0; }));
    // The password used in signUp must not appear in any log line.
    EXPECT_FALSE(log.contains("s3cret-pass"));
}

TEST_F(UserProfileRepositoryTest, FetchWhileSignedOutGivesAndPublishesNothing)
{
    // Waiting for the initial value first means the check below sees exactly one entry.
    ASSERT_TRUE(test::waitUntil([&] { return !published.empty(); }));
    EXPECT_FALSE(test::run(profiles->getUserProfileData()));
    test::processEvents();
    EXPECT_EQ(published, std::vector<std::optional<UserProfileData>>{std::nullopt});
    // Signed out, the repository never asks the backend.
    EXPECT_TRUE(requestsOf("getUserProfile").empty());
}

TEST_F(UserProfileRepositoryTest, FetchPublishesTheBackendsProfile)
{
    signUp("Ada", "Lovelace");
    test::LogCapture log;
    const auto profile = test::run(profiles->getUserProfileData());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->id, "u1");
    EXPECT_EQ(log.countLinesStartingWith("User profile synced from server"), 1);
    // Two entries: the initial empty value plus the fetched profile.
    ASSERT_TRUE(test::waitUntil([&] { return published.size() == 2; }));
    EXPECT_EQ(published.back(), profile);
}

struct FallbackCase {
    const char* name;
    const char* firstName;
    const char* lastName;
    const char* expected;
};

class ProfileFallbackTest : public UserProfileRepositoryTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(ProfileFallbackTest, FetchWithTheBackendDownGivesTheAccountsName)
{
    signUp(GetParam().firstName, GetParam().lastName);
    // Only "getUserProfile" is scripted to fail, and only after sign-up, so the sign-up push is
    // unaffected.
    bed->backend.setAnswer("getUserProfile", ScriptedAnswer{500, R"({"detail":"boom"})"});
    test::LogCapture log;

    const auto profile = test::run(profiles->getUserProfileData());

    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->name, GetParam().expected);
    EXPECT_TRUE(profile->isActive);
    // A fallback profile has no id, which tells it apart from one the backend sent.
    EXPECT_FALSE(profile->id);
    EXPECT_EQ(log.countLinesStartingWith("Server unavailable, using cached/Firebase data"), 1);
    ASSERT_TRUE(test::waitUntil([&] { return published.size() == 2; }));
    EXPECT_EQ(published.back(), profile);
}

// For "Blank", two empty names joined by a space give " ".
INSTANTIATE_TEST_SUITE_P(Fallbacks, ProfileFallbackTest,
                         ::testing::Values(FallbackCase{"Named", "Ada", "Lovelace", "Ada Lovelace"},
                                           // The account's name is " ": still a name of its own.
                                           FallbackCase{"Blank", "", "", " "}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserProfileRepositoryTest, AReplyWithoutDisplayNameCountsAsAFailure)
{
    signUp("Ada", "Lovelace");
    // The reply has an id but no display_name, yet the whole reply is dropped: the name comes from
    // the account and the id stays empty.
    bed->backend.setAnswer("getUserProfile", ScriptedAnswer{200, R"({"id":"u1"})"});
    const auto profile = test::run(profiles->getUserProfileData());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->name, "Ada Lovelace");
    EXPECT_FALSE(profile->id);
}

TEST_F(UserProfileRepositoryTest, SignOutPublishesNothing)
{
    signUp("Ada", "Lovelace");
    test::run(profiles->getUserProfileData());
    ASSERT_TRUE(test::waitUntil([&] { return published.size() == 2; }));
    test::run(bed->auth->signOut());
    // Sign-out adds a third published value, which is empty.
    ASSERT_TRUE(test::waitUntil([&] { return published.size() == 3; }));
    EXPECT_FALSE(published.back());
}

} // namespace
} // namespace tandrel
