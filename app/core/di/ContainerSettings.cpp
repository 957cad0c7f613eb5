#include "core/di/ContainerSettings.h"

#include "core/crash/CrashReporter.h"
#include "core/platform/EnvironmentSwitch.h"

#include <QByteArray>
#include <QtGlobal>

namespace tandrel::di {

ContainerSettings ContainerSettings::fromEnvironment()
{
    ContainerSettings settings;
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("TANDREL_AWAIT_BOUND_SECONDS", &ok);
    // A bound that is not a positive number of seconds keeps the default.
    if (ok && seconds > 0)
        settings.awaitBound = std::chrono::seconds(seconds);
    // A STUN server of one's own, or none ("") where only loopback peers are reachable.
    if (qEnvironmentVariableIsSet("TANDREL_STUN_SERVER"))
        settings.stunServer = qEnvironmentVariable("TANDREL_STUN_SERVER").toStdString();
    settings.iceLocalAddress = qEnvironmentVariable("TANDREL_ICE_LOCAL_ADDRESS").toStdString();
    // Unset keeps each on; a machine with its own echo canceller (a headset, a DSP) switches it off.
    const auto onUnlessSwitchedOff = [](const char* name) { return !qEnvironmentVariableIsSet(name) || environmentSwitch(name); };
    settings.voiceProcessing.echoCancellation = onUnlessSwitchedOff("TANDREL_ECHO_CANCELLATION");
    settings.voiceProcessing.noiseSuppression = onUnlessSwitchedOff("TANDREL_NOISE_SUPPRESSION");
    settings.voiceProcessing.autoGainControl = onUnlessSwitchedOff("TANDREL_AUTO_GAIN_CONTROL");
    settings.analytics = MeasurementProtocolOptions::fromEnvironment();
    // Sign-in and sign-out name the user of the running crash reporter (a silent one when off).
    settings.crashReporterUser = tandrel::crashReporterUser();
    return settings;
}

} // namespace tandrel::di
