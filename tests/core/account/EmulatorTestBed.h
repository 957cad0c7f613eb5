#pragma once

#include "AccountFakes.h"

#include "api/YoxApiImpl.h"
#include "api/http/HttpClient.h"
#include "api/interceptor/AuthInterceptor.h"
#include "authemulator/AuthEmulatorProcess.h"
#include "core/account/AccountService.h"
#include "core/account/AuthRepositoryImpl.h"
#include "core/analytics/AnalyticsService.h"
#include "core/database/ChatStoreFixture.h"
#include "fakebackend/FakeBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace tandrel::test {

// The emulator shared by every test of the program: started by the first test that needs it,
// stopped when the tests end. Throws, with the reason, when it cannot run.
authemulator::AuthEmulatorProcess* authEmulator();

// Fails the test, with the reason and what to install, when the emulator cannot run on this machine.
#define TANDREL_REQUIRE_AUTH_EMULATOR()                                                                     \
    do {                                                                                                    \
        if (auto reason = ::tandrel::authemulator::AuthEmulatorProcess::unavailableReason())               \
            GTEST_FAIL() << *reason;                                                                        \
    } while (false)

// A clock the test moves by hand.
struct ManualClock {
    std::shared_ptr<std::chrono::system_clock::time_point> now =
        std::make_shared<std::chrono::system_clock::time_point>(std::chrono::system_clock::now());

    AccountService::Clock clock() const
    {
        auto shared = now;
        return [shared] { return *shared; };
    }
    void advance(std::chrono::seconds by) { *now += by; }
};

// The sign-in as the container wires it, against the emulator (wiped first), with the chat
// store in a temporary folder and the backend client "yox_api" pointed at a fake backend.
struct AccountTestBed {
    ManualClock clock;
    std::shared_ptr<MemoryRefreshTokenStore> tokens = std::make_shared<MemoryRefreshTokenStore>();
    std::shared_ptr<AccountService> account;
    std::shared_ptr<RecordingAnalyticsProvider> analyticsCalls = std::make_shared<RecordingAnalyticsProvider>();
    AnalyticsService analytics{{analyticsCalls}};
    ChatStore store;
    RecordingCrashReporter crashReporter;
    ScriptedGoogleSignIn google;
    std::unique_ptr<AuthRepositoryImpl> auth;
    std::vector<AuthStatus> statuses;
    Subscription statusSubscription;

    fakebackend::FakeBackend backend;
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<YoxApiImpl> api;

    AccountTestBed();

    static AccountSettings settings();
    // Starts the account service and waits for its first state.
    void start();
    // Waits until `count` statuses were published.
    bool waitForStatuses(std::size_t count);
    std::size_t storedMessages();
};

} // namespace tandrel::test
