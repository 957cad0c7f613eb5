#pragma once

#include "core/account/AccountSettings.h"
#include "realtime/webrtc/VoiceProcessing.h"
#include "core/analytics/MeasurementProtocolClient.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tandrel {
class AssetBundle;
class AudioDeviceEnumerator;
class CrashReporterUser;
class GoogleSignIn;
class RefreshTokenStore;
struct DAWConnectionTimings;
} // namespace tandrel

namespace tandrel::di {

// The two option sets of the account service: production, and everything else. Build settings
// (empty by default), each overridden by the environment variable of its name (see README
// "Settings").
struct FirebaseOptions {
    std::string apiKey;
    std::string appId;
    std::string messagingSenderId;
    std::string projectId;
    std::string storageBucket;
    std::string iosClientId;
    std::string iosBundleId;
    // Where the account service lives; Google's by default, the emulator in tests.
    std::string identityToolkitUrl = "https://identitytoolkit.googleapis.com";
    std::string secureTokenUrl = "https://securetoken.googleapis.com";
    std::string googleClientSecret;

    // TANDREL_FIREBASE_<FIELD> for production, TANDREL_FIREBASE_DEV_<FIELD> otherwise: the
    // environment's value when it sets one, else the build's.
    static FirebaseOptions fromEnvironment(bool production);
    AccountSettings accountSettings() const;
    // Whether the account service is a stand-in on this machine (the emulator on a loopback address).
    bool isLocalService() const;
};

// What the container takes from outside besides the configuration: the bound of each awaited
// registration, and the pieces tests put in place of the machine's own.
struct ContainerSettings {
    // An awaited registration that takes longer fails the build (TANDREL_AWAIT_BOUND_SECONDS).
    std::chrono::milliseconds awaitBound{std::chrono::seconds(60)};

    // Empty: read from the environment when the Firebase registration runs.
    std::optional<FirebaseOptions> productionFirebase;
    std::optional<FirebaseOptions> otherFirebase;

    // Null: the machine's own (system keyring, GStreamer devices, the program's assets, the
    // system browser, no crash reporter yet).
    std::shared_ptr<RefreshTokenStore> refreshTokens;
    std::shared_ptr<AudioDeviceEnumerator> audioDevices;
    std::shared_ptr<AssetBundle> assets;
    std::shared_ptr<GoogleSignIn> googleSignIn;
    std::shared_ptr<CrashReporterUser> crashReporterUser;
    std::shared_ptr<const DAWConnectionTimings> dawTimings;
    // The application version handed to the configuration; the program's own when empty.
    std::string appVersion;
    // The voice connection's STUN server ("stun://host:port", "" for none; TANDREL_STUN_SERVER);
    // unset keeps the connector's default.
    std::optional<std::string> stunServer;
    // The one local address to gather voice candidates on ("127.0.0.1" beside a loopback peer;
    // TANDREL_ICE_LOCAL_ADDRESS); empty: every interface.
    std::string iceLocalAddress;
    // The microphone's echo cancellation, noise suppression and gain control, each on unless
    // switched off (TANDREL_ECHO_CANCELLATION, TANDREL_NOISE_SUPPRESSION, TANDREL_AUTO_GAIN_CONTROL
    // set to "" or "0").
    realtime::VoiceProcessing voiceProcessing;
    // Where analytics events go (TANDREL_ANALYTICS_*); nothing is sent while it is incomplete.
    MeasurementProtocolOptions analytics;
    // The file that keeps this installation's analytics instance id; empty: the
    // application-support folder's.
    std::string analyticsInstanceIdFile;

    // The defaults with the bound, the STUN server, the candidate address and the microphone's
    // processing from the environment.
    static ContainerSettings fromEnvironment();
};

} // namespace tandrel::di
