/*
 * Builds the account service's option sets and keeps the process-wide default FirebaseApp. Each
 * option field is taken from a prefixed environment variable, or from the build's value when that
 * variable is empty. The default app lives in a function-local static slot, which is set and
 * cleared through setDefaultApp. The ID-token provider reads that slot on every call, so an
 * interceptor created before the app exists gets no token until the slot is filled. Options also
 * convert into the AccountSettings the account client is built from.
 */
#include "core/di/FirebaseApp.h"

#include <QHostAddress>
#include <QUrl>

#include <cstdlib>

namespace tandrel::di {

namespace {
// A function-local static is initialized on first use, so the slot exists no matter where static
// initialization stands when it is first read.
std::shared_ptr<FirebaseApp>& defaultAppSlot()
{
    static std::shared_ptr<FirebaseApp> app;
    return app;
}

std::string environmentText(const std::string& name)
{
    // An unset variable and one set to the empty string both come back as an empty string.
    const char* value = std::getenv(name.c_str());
    return value != nullptr ? std::string(value) : std::string();
}

// The build's value (a CMake setting of the same name), unless the environment sets one.
std::string setting(const std::string& name, const char* built)
{
    // Because empty counts as unset, an environment variable cannot blank a value the build
    // supplies.
    std::string fromEnvironment = environmentText(name);
    return fromEnvironment.empty() ? std::string(built) : fromEnvironment;
}

// Both sets of the build's values, by field.
struct BuiltOptions {
    const char* apiKey;
    const char* appId;
    const char* messagingSenderId;
    const char* projectId;
    const char* storageBucket;
    const char* iosClientId;
    const char* iosBundleId;
    const char* googleClientSecret;
};

constexpr BuiltOptions builtProduction{
    TANDREL_FIREBASE_API_KEY_BUILT,       TANDREL_FIREBASE_APP_ID_BUILT,        TANDREL_FIREBASE_MESSAGING_SENDER_ID_BUILT,
    TANDREL_FIREBASE_PROJECT_ID_BUILT,    TANDREL_FIREBASE_STORAGE_BUCKET_BUILT, TANDREL_FIREBASE_IOS_CLIENT_ID_BUILT,
    TANDREL_FIREBASE_IOS_BUNDLE_ID_BUILT, TANDREL_FIREBASE_GOOGLE_CLIENT_SECRET_BUILT};
constexpr BuiltOptions builtOther{TANDREL_FIREBASE_DEV_API_KEY_BUILT,
                                  TANDREL_FIREBASE_DEV_APP_ID_BUILT,
                                  TANDREL_FIREBASE_DEV_MESSAGING_SENDER_ID_BUILT,
                                  TANDREL_FIREBASE_DEV_PROJECT_ID_BUILT,
                                  TANDREL_FIREBASE_DEV_STORAGE_BUCKET_BUILT,
                                  TANDREL_FIREBASE_DEV_IOS_CLIENT_ID_BUILT,
                                  TANDREL_FIREBASE_DEV_IOS_BUNDLE_ID_BUILT,
                                  TANDREL_FIREBASE_DEV_GOOGLE_CLIENT_SECRET_BUILT};
} // namespace

std::shared_ptr<FirebaseApp> FirebaseApp::defaultApp() { return defaultAppSlot(); }

void FirebaseApp::setDefaultApp(std::shared_ptr<FirebaseApp> app) { defaultAppSlot() = std::move(app); }

// Gives nothing both before any app is set and when the app has no account client.
QCoro::Task<std::optional<std::string>> DefaultAppIdTokenProvider::currentUserIdToken(bool forceRefresh)
{
    const auto app = FirebaseApp::defaultApp();
    if (!app || !app->account)
        co_return std::nullopt;
    // Keep the app alive across the wait: a reset may drop the slot meanwhile.
    auto account = app->account;
    // The account pointer copied above keeps the client alive while this coroutine is suspended on
    // the token request.
    auto asking = account->currentUserIdToken(forceRefresh);
    auto token = co_await std::move(asking);
    co_return token;
}

// Example: with production false, the API key comes from TANDREL_FIREBASE_DEV_API_KEY, or from
// builtOther.apiKey when that variable is unset or empty. Both service URLs keep their defaults
// unless an emulator host is set.
FirebaseOptions FirebaseOptions::fromEnvironment(bool production)
{
    const std::string prefix = production ? "TANDREL_FIREBASE_" : "TANDREL_FIREBASE_DEV_";
    const BuiltOptions& built = production ? builtProduction : builtOther;
    FirebaseOptions options;
    options.apiKey = setting(prefix + "API_KEY", built.apiKey);
    options.appId = setting(prefix + "APP_ID", built.appId);
    options.messagingSenderId = setting(prefix + "MESSAGING_SENDER_ID", built.messagingSenderId);
    options.projectId = setting(prefix + "PROJECT_ID", built.projectId);
    options.storageBucket = setting(prefix + "STORAGE_BUCKET", built.storageBucket);
    options.iosClientId = setting(prefix + "IOS_CLIENT_ID", built.iosClientId);
    options.iosBundleId = setting(prefix + "IOS_BUNDLE_ID", built.iosBundleId);
    options.googleClientSecret = setting(prefix + "GOOGLE_CLIENT_SECRET", built.googleClientSecret);
    // The emulator ("127.0.0.1:9099") stands in for both account services.
    if (const std::string emulator = environmentText("TANDREL_AUTH_EMULATOR_HOST"); !emulator.empty()) {
        // Applies to both option sets alike. The emulator settings are built from the API key
        // already resolved above.
        const AccountSettings local = AccountSettings::emulator(emulator, options.apiKey);
        options.identityToolkitUrl = local.identityToolkitUrl;
        options.secureTokenUrl = local.secureTokenUrl;
    }
    return options;
}

bool FirebaseOptions::isLocalService() const
{
    // Needs the http scheme and a loopback address literal. A host name such as "localhost" does
    // not parse as an address, so it gives false, as does https to a loopback address.
    const QUrl url(QString::fromStdString(identityToolkitUrl));
    return url.scheme() == QStringLiteral("http") && QHostAddress(url.host()).isLoopback();
}

AccountSettings FirebaseOptions::accountSettings() const
{
    // Only the service URLs, API key and client credentials are carried over. The Google client id
    // comes from iosClientId, and the other option fields are not passed.
    AccountSettings settings;
    settings.identityToolkitUrl = identityToolkitUrl;
    settings.secureTokenUrl = secureTokenUrl;
    settings.apiKey = apiKey;
    settings.googleClientId = iosClientId;
    settings.googleClientSecret = googleClientSecret;
    return settings;
}

} // namespace tandrel::di
