#pragma once

typedef struct _GstElement GstElement;

namespace tandrel::realtime {

// What the microphone's audio goes through before it is sent (GStreamer's webrtcdsp); the echo
// canceller hears what the speaker plays through webrtcechoprobe.
struct VoiceProcessing {
    bool echoCancellation = true;
    bool noiseSuppression = true;
    bool autoGainControl = true;

    bool any() const { return echoCancellation || noiseSuppression || autoGainControl; }
};

// The processing element of the microphone path and, with echo cancellation, the probe for the
// speaker path. Both are floating and belong in one pipeline: the processor finds its probe by
// name when it starts, so the probe must be in the pipeline by then.
struct VoiceProcessingElements {
    GstElement* processor = nullptr; // none: the microphone goes out unprocessed
    GstElement* echoProbe = nullptr;
};

// What GStreamer can make of `processing`. Without webrtcdsp there is no processor, without
// webrtcechoprobe no echo cancellation; either logs one warning and the microphone still works.
VoiceProcessingElements makeVoiceProcessingElements(VoiceProcessing processing);

} // namespace tandrel::realtime
