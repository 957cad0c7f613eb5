#include "realtime/webrtc/VoiceProcessing.h"

#include "core/log/LogService.h"

#include <gst/gst.h>

#include <atomic>
#include <string>

namespace tandrel::realtime {

VoiceProcessingElements makeVoiceProcessingElements(VoiceProcessing processing)
{
    VoiceProcessingElements made;
    if (!processing.any())
        return made;
    made.processor = gst_element_factory_make("webrtcdsp", nullptr);
    if (!made.processor) {
        // A GStreamer without the plugin still has a microphone: its sound goes out as captured.
        LogService::w("WebRTC: The GStreamer element webrtcdsp is not available; the microphone is sent "
                      "without echo cancellation, noise suppression or gain control");
        return made;
    }
    if (processing.echoCancellation) {
        // Probes are found by name process-wide: one name per probe.
        static std::atomic<unsigned> probes{0};
        const std::string name = "echo_probe_" + std::to_string(++probes);
        made.echoProbe = gst_element_factory_make("webrtcechoprobe", name.c_str());
        if (made.echoProbe) {
            g_object_set(made.processor, "probe", name.c_str(), nullptr);
        } else {
            // The canceller cannot start without its probe; the other processing can.
            LogService::w("WebRTC: The GStreamer element webrtcechoprobe is not available; the microphone is "
                          "sent without echo cancellation");
            processing.echoCancellation = false;
            if (!processing.any()) {
                gst_object_unref(gst_object_ref_sink(made.processor));
                made.processor = nullptr;
                return made;
            }
        }
    }
    // The speaker's device delay is unknown: the canceller finds it itself.
    g_object_set(made.processor, "echo-cancel", processing.echoCancellation ? TRUE : FALSE, "noise-suppression",
                 processing.noiseSuppression ? TRUE : FALSE, "gain-control", processing.autoGainControl ? TRUE : FALSE,
                 "delay-agnostic", TRUE, nullptr);
    return made;
}

} // namespace tandrel::realtime
