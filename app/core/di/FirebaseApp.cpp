#include "core/di/FirebaseApp.h"

#include <cstdlib>

namespace tandrel::di {

namespace {
std::shared_ptr<FirebaseApp>& defaultAppSlot()
{
    static std::shared_ptr<FirebaseApp> app;
    return app;
}

std::string environmentText(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    return value != nullptr ? std::string(value) : std::string();
}
} // namespace

std::shared_ptr<FirebaseApp> FirebaseApp::defaultApp() { return defaultAppSlot(); }

void FirebaseApp::setDefaultApp(std::shared_ptr<FirebaseApp> app) { defaultAppSlot() = std::move(app); }

QCoro::Task<std::optional<std::string>> DefaultAppIdTokenProvider::currentUserIdToken(bool forceRefresh)
{
    const auto app = FirebaseApp::defaultApp();
    if (!app || !app->account)
        co_return std::nullopt;
    // Keep the app alive across the wait: a reset may drop the slot meanwhile.
    auto account = app->account;
    auto asking = account->currentUserIdToken(forceRefresh);
    auto token = co_await std::move(asking);
    co_return token;
}

FirebaseOptions FirebaseOptions::fromEnvironment(bool production)
{
    const std::string prefix = production ? "TANDREL_FIREBASE_" : "TANDREL_FIREBASE_DEV_";
    FirebaseOptions options;
    options.apiKey = environmentText(prefix + "API_KEY");
    options.appId = environmentText(prefix + "APP_ID");
    options.messagingSenderId = environmentText(prefix + "MESSAGING_SENDER_ID");
    options.projectId = environmentText(prefix + "PROJECT_ID");
    options.storageBucket = environmentText(prefix + "STORAGE_BUCKET");
    options.iosClientId = environmentText(prefix + "IOS_CLIENT_ID");
    options.iosBundleId = environmentText(prefix + "IOS_BUNDLE_ID");
    options.googleClientSecret = environmentText(prefix + "GOOGLE_CLIENT_SECRET");
    // The emulator ("127.0.0.1:9099") stands in for both account services.
    if (const std::string emulator = environmentText("TANDREL_AUTH_EMULATOR_HOST"); !emulator.empty()) {
        const AccountSettings local = AccountSettings::emulator(emulator, options.apiKey);
        options.identityToolkitUrl = local.identityToolkitUrl;
        options.secureTokenUrl = local.secureTokenUrl;
    }
    return options;
}

AccountSettings FirebaseOptions::accountSettings() const
{
    AccountSettings settings;
    settings.identityToolkitUrl = identityToolkitUrl;
    settings.secureTokenUrl = secureTokenUrl;
    settings.apiKey = apiKey;
    settings.googleClientId = iosClientId;
    settings.googleClientSecret = googleClientSecret;
    return settings;
}

} // namespace tandrel::di
