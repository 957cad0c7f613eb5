#include "AppDelegate.h"
#include "StopRequests.h"
#include "entry/TandrelEntry.h"
#include "realtime/webrtc/GstAudioDevices.h"

#include <cstdlib>

// The program only starts the application library beside its platform services; everything else
// lives there.
int main(int argc, char** argv)
{
    // Before anything else: a stop request during start-up ends the program in order.
    tandrel::runner::stopRequests::take();
    auto options = tandrel::runner::RunnerOptions::fromCommandLine(argc, argv, [](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    });
    // GStreamer and its device providers load beside the window's start: the microphone check and
    // the device choice made during start-up find them ready.
    tandrel::realtime::GstAudioDeviceEnumerator::prepareInBackground();
    tandrel::runner::AppDelegate delegate(options, std::make_shared<tandrel::realtime::GstAudioDeviceEnumerator>());
    return delegate.run(argc, argv, tandrel_main);
}
