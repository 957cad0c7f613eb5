/*
 * Provides the shared fixture for account tests: a lazily started emulator process held in a
 * function-local slot, a maker of unsigned Google ID tokens, and AccountTestBed's wiring. The
 * global environment's TearDown empties the slot so the emulator stops before the test program's
 * Qt application ends. Each bed wipes the emulator's accounts in its constructor, then builds the
 * account service, the auth repository and an HTTP client whose interceptor holds the same account
 * service.
 */
#include "EmulatorTestBed.h"

#include "support/TestSupport.h"

#include <QByteArray>

namespace tandrel::test {

namespace {

// A function-local static, so authEmulator and TearDown share one slot that exists from first use.
std::unique_ptr<authemulator::AuthEmulatorProcess>& emulatorSlot()
{
    static std::unique_ptr<authemulator::AuthEmulatorProcess> emulator;
    return emulator;
}

// Stops the emulator while the Qt application still runs.
class EmulatorEnvironment : public ::testing::Environment {
public:
    void TearDown() override { emulatorSlot().reset(); }
};

// Registered during static initialization so the environment is in place before the tests run;
// gtest takes ownership of the pointer.
[[maybe_unused]] const auto* registered = ::testing::AddGlobalTestEnvironment(new EmulatorEnvironment);

// URL-safe base64 without padding, the form each JWT segment uses.
std::string base64Url(const std::string& text)
{
    return QByteArray::fromStdString(text)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}

} // namespace

// The process starts on the first call; later calls reuse it until TearDown resets the slot.
authemulator::AuthEmulatorProcess* authEmulator()
{
    auto& emulator = emulatorSlot();
    if (!emulator)
        emulator = std::make_unique<authemulator::AuthEmulatorProcess>();
    return emulator.get();
}

std::string fakeGoogleIdToken(const std::string& subject, const std::string& email, const std::string& name)
{
    Json claims = Json::object();
    claims["iss"] = "https://accounts.google.com";
    claims["sub"] = subject;
    claims["email"] = email;
    claims["email_verified"] = true;
    claims["name"] = name;
    // Header, claims and an empty signature joined by dots: an unsigned token with alg none.
    return base64Url(R"({"alg":"none"})") + "." + base64Url(claims.dump()) + ".";
}

AccountSettings AccountTestBed::settings()
{
    return AccountSettings::emulator(authEmulator()->hostAndPort(), "fake-api-key");
}

AccountTestBed::AccountTestBed()
{
    // Wiping before anything is wired means each bed starts with no accounts in the emulator.
    authEmulator()->wipeAccounts();
    account = std::make_shared<AccountService>(settings(), tokens, clock.clock());
    auth = std::make_unique<AuthRepositoryImpl>(FirebaseAuthErrorCodeMapper{}, analytics, *store.database, *account,
                                                google, crashReporter);
    // Every published status is appended, which is what waitForStatuses counts.
    statusSubscription = auth->statusStream().listen([this](const AuthStatus& status) { statuses.push_back(status); });
    HttpClientOptions options;
    options.baseUrl = backend.baseUrl();
    options.defaultHeaders = {{"Content-Type", "application/json"}};
    client = std::make_unique<HttpClient>(options, std::vector<std::shared_ptr<HttpInterceptor>>{
                                                       std::make_shared<AuthInterceptor>(account)});
    api = std::make_unique<YoxApiImpl>(*client);
}

void AccountTestBed::start()
{
    run(account->start());
    EXPECT_TRUE(waitForStatuses(1));
}

bool AccountTestBed::waitForStatuses(std::size_t count)
{
    return waitUntil([&] { return statuses.size() >= count; });
}

std::size_t AccountTestBed::storedMessages()
{
    return run(awaited(store.database->select<db::MessageTable>({}))).size();
}

} // namespace tandrel::test
