#pragma once

#include "core/streams/BroadcastStream.h"

namespace tandrel::realtime {

// The measured audio levels for the talk screen, each in 0 to 1: the received audio (the
// model's voice) and the sent audio (the microphone).
class AudioLevelDataSource {
public:
    // A level that is not a number reads as silence; the rest is clamped to 0..1.
    static double sanitize(double level);

    void updateInputLevel(double level) { m_input.add(sanitize(level)); }
    void updateOutputLevel(double level) { m_output.add(sanitize(level)); }

    BroadcastStream<double>& inputLevelStream() { return m_input; }
    BroadcastStream<double>& outputLevelStream() { return m_output; }

private:
    BroadcastStream<double> m_input;
    BroadcastStream<double> m_output;
};

} // namespace tandrel::realtime
