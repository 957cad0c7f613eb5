#include "realtime/webrtc/VoiceProcessing.h"

#include "core/errors/AppError.h"

#include <gst/gst.h>

#include <atomic>
#include <string>

namespace tandrel::realtime {

VoiceProcessingElements makeVoiceProcessingElements(const VoiceProcessing& processing)
{
    VoiceProcessingElements made;
    made.processor = gst_element_factory_make("webrtcdsp", nullptr);
    if (!made.processor)
        throw StateError("The GStreamer element webrtcdsp is not available");
    // The speaker's device delay is unknown: the canceller finds it itself.
    g_object_set(made.processor, "echo-cancel", processing.echoCancellation ? TRUE : FALSE, "noise-suppression",
                 processing.noiseSuppression ? TRUE : FALSE, "gain-control", processing.autoGainControl ? TRUE : FALSE,
                 "delay-agnostic", TRUE, nullptr);
    if (!processing.echoCancellation)
        return made;
    // Probes are found by name process-wide: one name per probe.
    static std::atomic<unsigned> probes{0};
    const std::string name = "echo_probe_" + std::to_string(++probes);
    made.echoProbe = gst_element_factory_make("webrtcechoprobe", name.c_str());
    if (!made.echoProbe) {
        gst_object_unref(gst_object_ref_sink(made.processor));
        throw StateError("The GStreamer element webrtcechoprobe is not available");
    }
    g_object_set(made.processor, "probe", name.c_str(), nullptr);
    return made;
}

} // namespace tandrel::realtime
