#pragma once

#include "core/streams/BroadcastStream.h"

#include <optional>

namespace tandrel::realtime {

// The measured audio levels for the talk screen, each in 0 to 1: the received audio (the
// model's voice) and the sent audio (the microphone). A stream carries a level only when it
// differs from the one before: silence, measured again and again, wakes nobody.
class AudioLevelDataSource {
public:
    // A level that is not a number reads as silence; the rest is clamped to 0..1.
    static double sanitize(double level);

    void updateInputLevel(double level) { publish(m_input, m_lastInput, level); }
    void updateOutputLevel(double level) { publish(m_output, m_lastOutput, level); }

    BroadcastStream<double>& inputLevelStream() { return m_input; }
    BroadcastStream<double>& outputLevelStream() { return m_output; }

private:
    static void publish(BroadcastStream<double>& stream, std::optional<double>& last, double level);

    BroadcastStream<double> m_input;
    BroadcastStream<double> m_output;
    std::optional<double> m_lastInput;
    std::optional<double> m_lastOutput;
};

} // namespace tandrel::realtime
