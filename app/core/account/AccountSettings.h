#pragma once

#include <chrono>
#include <string>

namespace tandrel {

// Where the account service and Google's sign-in live, and the keys that name this application to
// them. All are settings: nothing here is built in but Google's public endpoints.
struct AccountSettings {
    // Base of the Identity Toolkit REST API ("/v1/accounts:…" follows).
    std::string identityToolkitUrl = "https://identitytoolkit.googleapis.com";
    // Base of the Secure Token API ("/v1/token" follows).
    std::string secureTokenUrl = "https://securetoken.googleapis.com";
    std::string apiKey;

    // Google's desktop sign-in: an installed-application client.
    std::string googleClientId;
    std::string googleClientSecret; // Google issues one to desktop clients; it is not kept secret
    std::string googleAuthorizationUrl = "https://accounts.google.com/o/oauth2/v2/auth";
    std::string googleTokenUrl = "https://oauth2.googleapis.com/token";
    std::chrono::milliseconds googleSignInTimeout{std::chrono::minutes(5)};

    // The ID token is refreshed this long before it expires.
    std::chrono::seconds tokenRefreshMargin{std::chrono::minutes(5)};
    std::chrono::milliseconds requestTimeout{std::chrono::seconds(30)};
    // The longest the start waits on the service (only a bare kept token from earlier versions
    // needs it): the loading view is not held longer.
    std::chrono::milliseconds startBound{std::chrono::seconds(4)};
    // A renewal that failed for want of the service is tried again after this, doubled each time
    // up to the most.
    std::chrono::milliseconds renewalRetryDelay{std::chrono::seconds(2)};
    std::chrono::milliseconds renewalRetryDelayMost{std::chrono::minutes(5)};

    // The account service's emulator on this machine ("127.0.0.1:9099").
    static AccountSettings emulator(const std::string& hostAndPort, std::string apiKey);
};

} // namespace tandrel
