/*
 * Registers a fixed table of platform plug-ins with a PluginRegistry. Each row gets a registrar
 * keyed by the plug-in's name, which logs the row at debug level and appends a PluginRegistration
 * to the registry's list in call order. A closing info line reports the registry's total, which
 * includes any registrations made before this call.
 */
#include "GeneratedPluginRegistrant.h"

#include <QLoggingCategory>
#include <QString>

namespace tandrel::runner {

Q_LOGGING_CATEGORY(pluginLog, "tandrel.runner.plugins", QtInfoMsg)

void PluginRegistrar::registerService(std::string role, std::string service, bool noOp)
{
    // The line reads "key (role): service", with "no-op, " before the service for roles that need
    // no work, e.g. "SqlitePlugin (SQLite library provider): no-op, the system's SQLite library".
    qCDebug(pluginLog).noquote() << QString::fromStdString(m_key + " (" + role + "): " + (noOp ? "no-op, " : "") + service);
    // Role and service are moved only after the log line has built its text from them; moving them
    // first would log empty strings.
    m_registry.m_registrations.push_back(PluginRegistration{std::move(role), m_key, std::move(service), noOp});
}

namespace {

// One table row of string literals; registerService turns each into a std::string of its own.
struct PluginRow {
    const char* key;
    const char* role;
    const char* service;
    bool noOp;
};

// On Linux the application reaches each role's service itself; the registration records which
// one serves it. The order is the registrant's contract.
constexpr PluginRow kPlugins[] = {
    {"AudioSessionPlugin", "audio session configuration", "the sound server needs no session set-up", true},
    {"DeviceInfoPlugin", "device information", "QSysInfo and /proc", false},
    {"FilePickerPlugin", "file and folder picker", "Qt Quick folder dialog", false},
    {"AnalyticsPlugin", "Firebase Analytics", "AnalyticsService and its Firebase provider", false},
    {"AuthPlugin", "Firebase Authentication", "AccountService over the Identity Toolkit REST API", false},
    {"FirebaseCorePlugin", "Firebase initialisation (core)", "the REST clients need no initialisation", true},
    {"WebRtcPlugin", "WebRTC (peer connection, microphone capture, device lists)", "GStreamer webrtcbin and device monitor", false},
    {"GoogleSignInPlugin", "Google Sign-In", "DesktopGoogleSignIn (browser and loopback redirect)", false},
    {"PackageInfoPlugin", "package information", "QCoreApplication name and version", false},
    {"PathProviderPlugin", "standard folder paths", "AppPaths (XDG folders)", false},
    {"ScreenInfoPlugin", "display information", "QScreen", false},
    {"CrashReportPlugin", "crash-report service (Sentry)", "CrashReporter (envelopes to SENTRY_DSN)", false},
    {"PreferencesPlugin", "key-value preferences store", "the preferences store in the application-support folder", false},
    {"SqlitePlugin", "SQLite library provider", "the system's SQLite library", true},
    {"UrlLauncherPlugin", "URL launcher", "QDesktopServices::openUrl", false},
    {"WindowManagerPlugin", "window management", "QQuickWindow through the window-manager repository", false},
};

} // namespace

void RegisterGeneratedPlugins(PluginRegistry& registry)
{
    for (const auto& plugin : kPlugins)
        registry.registrarForPlugin(plugin.key).registerService(plugin.role, plugin.service, plugin.noOp);
    // Counts every registration the registry holds, so calling this twice on one registry reports
    // 32.
    qCInfo(pluginLog) << "Registered" << registry.registrations().size() << "platform plug-ins";
}

} // namespace tandrel::runner
