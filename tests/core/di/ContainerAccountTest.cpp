/*
 * Checks how the built container treats the account service. A sign-in kept in the refresh token
 * store must still show as authorized when the service hangs or refuses connections. The login
 * screen's holder must report whether the account service address is local. FirebaseOptions read
 * from the environment must take the environment's values over empty build defaults. The first
 * test routes every Firebase URL through an AccountRelay and seeds the token store before
 * initServiceContainer receives the settings.
 */
#include "ContainerTestBed.h"

#include "authemulator/AccountRelay.h"
#include "core/account/AuthRepository.h"
#include "core/account/KeptSignIn.h"
#include "core/account/RefreshTokenStore.h"
#include "core/di/FirebaseApp.h"
#include "core/di/InitServiceContainer.h"
#include "presentation/auth/AuthLoginCubit.h"
#include "support/ScopedEnvironment.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tandrel::di {
namespace {

using namespace std::chrono_literals;
using test::ContainerTestBed;
using test::run;

class ContainerAccountTest : public testing::Test {
protected:
    // The settings of a start whose account service is the relay, with Ada's sign-in kept.
    ContainerSettings keptSignInThrough(const authemulator::AccountRelay& relay)
    {
        // Both the production and the other Firebase options point at the relay, so the container
        // reaches the relay whichever set it uses.
        ContainerSettings settings = bed.settings();
        FirebaseOptions firebase = *settings.otherFirebase;
        firebase.identityToolkitUrl = "http://" + relay.hostAndPort() + "/identitytoolkit.googleapis.com";
        firebase.secureTokenUrl = "http://" + relay.hostAndPort() + "/securetoken.googleapis.com";
        settings.productionFirebase = firebase;
        settings.otherFirebase = firebase;
        auto store = std::make_shared<MemoryRefreshTokenStore>();
        // The in-memory store holds a kept sign-in, a refresh token with its user, before the
        // container starts, so start-up has a user to restore.
        run(store->write(keptSignInText({"refresh-token-0", AccountUser{"uid-1", "ada@example.com", "Ada"}})));
        settings.refreshTokens = store;
        return settings;
    }

    ContainerTestBed bed;
};

TEST_F(ContainerAccountTest, AKeptSignInIsShownWhetherTheServiceHangsOrRefusesConnections)
{
    // Nothing behind the relay: it only hangs or refuses.
    authemulator::AccountRelay relay(0);
    // One relay serves both rounds, hanging in the first and refusing in the second; each round
    // builds and resets its own container.
    for (const bool hang : {true, false}) {
        SCOPED_TRACE(hang ? "hanging" : "refusing");
        hang ? relay.hang() : relay.refuse();
        ServiceContainer c;
        run(initServiceContainer(c, keptSignInThrough(relay)));

        std::vector<AuthStatus> statuses;
        Subscription listening =
            c.get<AuthRepository>()->statusStream().listen([&](const AuthStatus& s) { statuses.push_back(s); });
        // Waits for the first status. The last status seen must be authorized even though the
        // relay never answers.
        ASSERT_TRUE(test::waitUntil([&] { return !statuses.empty(); }));
        EXPECT_EQ(statuses.back(), AuthStatus(AuthStatusAuthorized{}));
        ASSERT_TRUE(FirebaseApp::defaultApp());
        EXPECT_EQ(FirebaseApp::defaultApp()->account->currentUser()->email, "ada@example.com");
        c.reset();
    }
}

TEST_F(ContainerAccountTest, TheSignInScreenSaysWhenTheAccountServiceIsALocalStandIn)
{
    ServiceContainer c;
    run(initServiceContainer(c, bed.settings())); // the test bed's service is on 127.0.0.1
    std::unique_ptr<BlocBase> holder(c.createByClassName<BlocBase>("AuthLoginCubit"));
    auto* cubit = dynamic_cast<AuthLoginCubit*>(holder.get());
    ASSERT_NE(cubit, nullptr);
    EXPECT_TRUE(cubit->localAccountService());
    c.reset();

    ContainerSettings remote = bed.settings();
    // Only otherFirebase moves to the public host while productionFirebase still names 127.0.0.1.
    // The answer still changes to not local, so this build's cubit follows otherFirebase.
    remote.otherFirebase->identityToolkitUrl = "https://identitytoolkit.googleapis.com";
    ServiceContainer d;
    run(initServiceContainer(d, remote));
    std::unique_ptr<BlocBase> other(d.createByClassName<BlocBase>("AuthLoginCubit"));
    EXPECT_FALSE(dynamic_cast<AuthLoginCubit*>(other.get())->localAccountService());
    d.reset();
}

TEST(FirebaseOptionsSettings, TheEnvironmentOverridesTheBuildsEmptyDefaults)
{
    test::ScopedEnvironment key("TANDREL_FIREBASE_DEV_API_KEY", std::string("dev-key"));
    // A std::nullopt value removes the variable for this scope, which leaves only the development
    // API key set.
    test::ScopedEnvironment project("TANDREL_FIREBASE_DEV_PROJECT_ID", std::nullopt);
    test::ScopedEnvironment productionKey("TANDREL_FIREBASE_API_KEY", std::nullopt);
    test::ScopedEnvironment emulator("TANDREL_AUTH_EMULATOR_HOST", std::nullopt);

    const FirebaseOptions other = FirebaseOptions::fromEnvironment(false);
    EXPECT_EQ(other.apiKey, "dev-key");
    // This build sets none of the options: what the environment leaves out stays empty.
    EXPECT_EQ(other.projectId, "");
    // With true, the development key is ignored: the key comes out empty although the development
    // variable is set.
    EXPECT_EQ(FirebaseOptions::fromEnvironment(true).apiKey, "");
    // With the emulator host unset and URLs not taken from the environment, these options do not
    // count as a local service.
    EXPECT_FALSE(other.isLocalService());
}

} // namespace
} // namespace tandrel::di
