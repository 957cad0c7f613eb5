#pragma once

#include "api/interceptor/IdTokenProvider.h"
#include "core/account/AccountService.h"
#include "core/account/CrashReporterUser.h"
#include "core/account/GoogleSignIn.h"
#include "core/di/ContainerSettings.h"

#include <memory>

namespace tandrel::di {

// The default application of the account service: our account client and Google's sign-in,
// set up from one option set. Process-wide like the vendor's default app, so the backend's
// interceptor (registered before it) can reach the signed-in user.
struct FirebaseApp {
    FirebaseOptions options;
    std::shared_ptr<AccountService> account;
    std::shared_ptr<GoogleSignIn> googleSignIn;

    static std::shared_ptr<FirebaseApp> defaultApp();
    static void setDefaultApp(std::shared_ptr<FirebaseApp> app);
};

// The signed-in user's ID token from the default app; nothing before the app exists.
class DefaultAppIdTokenProvider : public IdTokenProvider {
public:
    QCoro::Task<std::optional<std::string>> currentUserIdToken(bool forceRefresh) override;
};

// Crash reports carry no user until the crash reporter takes this role.
class NoCrashReporterUser : public CrashReporterUser {
public:
    QCoro::Task<void> setUser(CrashReportUser) override { co_return; }
};

} // namespace tandrel::di
