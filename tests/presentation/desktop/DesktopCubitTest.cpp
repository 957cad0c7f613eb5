/*
 * Drives DesktopCubit with fake auth and profile repositories. start builds the holder with a
 * first auth status, attaches spies for the auth-screen and debug-menu signals, binds it and runs
 * the loop. Tests then publish auth statuses and profiles and check the state, the signals, the
 * refresh count and the uncaught-error handler. The profile repository exists before start, so a
 * profile published first is already there when the holder subscribes.
 */
#include "AccountFakes.h"

#include "presentation/desktop/DesktopCubit.h"

#include "core/async/UncaughtErrors.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace tandrel;
using tandrel::test::FakeAuthRepository;
using tandrel::test::FakeUserProfileRepository;

namespace {

class DesktopCubitTest : public ::testing::Test {
protected:
    // The spies attach before onBind, so signals caused by the first status are counted. Events
    // are then processed so that first status is handled before the test checks anything.
    void start(AuthStatus first)
    {
        auth = std::make_shared<FakeAuthRepository>(std::move(first));
        cubit = std::make_unique<DesktopCubit>(auth, profiles);
        authScreens = std::make_unique<QSignalSpy>(cubit.get(), &DesktopCubit::goToAuthScreen);
        debugMenus = std::make_unique<QSignalSpy>(cubit.get(), &DesktopCubit::showDebugMenu);
        cubit->onBind();
        tandrel::test::processEvents();
    }

    std::shared_ptr<FakeAuthRepository> auth;
    std::shared_ptr<FakeUserProfileRepository> profiles = std::make_shared<FakeUserProfileRepository>();
    std::unique_ptr<DesktopCubit> cubit;
    std::unique_ptr<QSignalSpy> authScreens;
    std::unique_ptr<QSignalSpy> debugMenus;
};

// A signed-out start leaves the name empty, opens the sign-in screen once and never asks for a
// profile.
TEST_F(DesktopCubitTest, SignedOutAtStartGoesToTheSignInScreenWithoutAProfile)
{
    start(AuthStatusUnauthorized{});
    EXPECT_EQ(cubit->state(), (DesktopState{false, ""}));
    EXPECT_EQ(authScreens->count(), 1);
    EXPECT_EQ(profiles->refreshes, 0);
}

TEST_F(DesktopCubitTest, AFailedSignInIsSignedOutToo)
{
    // A status that carries an error also counts as signed out.
    start(AuthStatusUnauthorized{AuthError::invalidLoginCredentials});
    EXPECT_FALSE(cubit->isAuthorized());
    EXPECT_EQ(authScreens->count(), 1);
}

// What the name shows for each profile the repository publishes.
TEST_F(DesktopCubitTest, TheNameFollowsTheProfile)
{
    struct Case {
        const char* what;
        std::optional<UserProfileData> profile;
        std::string shown;
    };
    // Trace: a profile with a name shows that name, an empty name stays empty, and no profile
    // shows the fallback User.
    const std::vector<Case> cases{
        {"a named profile", FakeUserProfileRepository::named("Jane Doe"), "Jane Doe"},
        {"an empty name stays empty", FakeUserProfileRepository::named(""), ""},
        {"no profile", std::nullopt, "User"},
    };
    start(AuthStatusAuthorized{});
    EXPECT_TRUE(cubit->isAuthorized());
    // Being signed in at start asks for the profile once.
    EXPECT_EQ(profiles->refreshes, 1);
    for (const auto& c : cases) {
        profiles->publish(c.profile);
        tandrel::test::processEvents();
        EXPECT_EQ(cubit->state().userName, c.shown) << c.what;
    }
    EXPECT_EQ(authScreens->count(), 0);
}

// After signing out, the name keeps its last value and a later profile no longer changes it.
TEST_F(DesktopCubitTest, SigningOutStopsFollowingTheProfile)
{
    profiles->publish(FakeUserProfileRepository::named("Jane Doe"));
    start(AuthStatusAuthorized{});
    ASSERT_EQ(cubit->state(), (DesktopState{true, "Jane Doe"}));

    tandrel::test::run(cubit->signOut());
    tandrel::test::processEvents();
    EXPECT_EQ(auth->signOuts, 1);
    EXPECT_EQ(authScreens->count(), 1);
    EXPECT_EQ(cubit->state(), (DesktopState{false, "Jane Doe"}));

    profiles->publish(FakeUserProfileRepository::named("Someone Else"));
    tandrel::test::processEvents();
    EXPECT_EQ(cubit->state().userName, "Jane Doe");
}

// Signing out and in again refreshes once more, for two in all. Yet one published profile causes
// just one change, so the old subscription is gone.
TEST_F(DesktopCubitTest, SigningInAgainSubscribesTheProfileOnce)
{
    start(AuthStatusAuthorized{});
    auth->publish(AuthStatusUnauthorized{});
    auth->publish(AuthStatusAuthorized{});
    tandrel::test::processEvents();
    EXPECT_EQ(profiles->refreshes, 2);
    int changes = 0;
    QObject::connect(cubit.get(), &DesktopCubit::userNameChanged, [&] { ++changes; });
    profiles->publish(FakeUserProfileRepository::named("Jane"));
    tandrel::test::processEvents();
    EXPECT_EQ(changes, 1);
}

TEST_F(DesktopCubitTest, AFailingSignOutReachesTheCaller)
{
    start(AuthStatusAuthorized{});
    auth->failSignOut = true;
    // Called directly, signOut's failure propagates to the caller that runs it.
    EXPECT_THROW(tandrel::test::run(cubit->signOut()), std::runtime_error);

    // From the view it goes to the uncaught-error handler instead.
    int uncaught = 0;
    auto previous = setUncaughtErrorHandler([&](std::exception_ptr) { ++uncaught; });
    // The tap sends the failure to the handler instead. The previous handler is restored before
    // the asserts, and the holder stays signed in.
    cubit->onSignOutTap();
    tandrel::test::processEvents();
    setUncaughtErrorHandler(previous);
    EXPECT_EQ(uncaught, 1);
    EXPECT_TRUE(cubit->isAuthorized());
}

TEST_F(DesktopCubitTest, TheLogoGestureEmitsShowDebugMenu)
{
    start(AuthStatusAuthorized{});
    std::vector<DesktopEffect> effects;
    auto subscription = cubit->effectsStream().listen([&](const DesktopEffect& e) { effects.push_back(e); });
    // One trigger both fires showDebugMenu and adds the effect to the stream.
    cubit->onShowDebugMenuTriggered();
    tandrel::test::processEvents();
    EXPECT_EQ(debugMenus->count(), 1);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0], DesktopEffect{ShowDebugMenu{}});
    EXPECT_EQ(toString(effects[0]), "DesktopEffect.showDebugMenu()");
}

// After close the holder ignores new auth statuses and profiles, so the state stays signed in with
// no name. The debug trigger fails, and that failure reaches the uncaught-error handler once.
TEST_F(DesktopCubitTest, AfterCloseNothingArrives)
{
    start(AuthStatusAuthorized{});
    cubit->close();
    int uncaught = 0;
    auto previous = setUncaughtErrorHandler([&](std::exception_ptr) { ++uncaught; });
    auth->publish(AuthStatusUnauthorized{});
    profiles->publish(FakeUserProfileRepository::named("Late"));
    tandrel::test::processEvents();
    cubit->onShowDebugMenuTriggered();
    setUncaughtErrorHandler(previous);
    EXPECT_EQ(authScreens->count(), 0);
    EXPECT_EQ(cubit->state(), (DesktopState{true, ""}));
    // Only the effect after close failed, and it did not escape into the caller.
    EXPECT_EQ(uncaught, 1);
}

TEST(DesktopRecords, TextForms)
{
    // The state prints as its type with named fields, and each effect prints as its type, a dot
    // and the case name.
    EXPECT_EQ((DesktopState{true, "Jane"}).toString(), "DesktopState(isAuthorized: true, userName: Jane)");
    EXPECT_EQ(toString(DesktopEffect{GoToAuthScreen{}}), "DesktopEffect.goToAuthScreen()");
    EXPECT_NE(DesktopEffect{GoToAuthScreen{}}, DesktopEffect{ShowDebugMenu{}});
}

} // namespace
