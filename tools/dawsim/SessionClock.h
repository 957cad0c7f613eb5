#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tandrel::dawsim {

// The counting kinds the simulated host reads and writes locations in.
enum class LocationKind { samples, barsBeats, minSecs };

// "TLType_Samples", "TLType_BarsBeats", "TLType_MinSecs".
std::string_view ptslName(LocationKind kind);
// The kind a PTSL TimelineLocationType name stands for; nothing for the kinds the simulator
// cannot count in (time code, feet and frames, ...) and for unknown names.
std::optional<LocationKind> locationKindFromPtsl(std::string_view name);
// The kind of a location text: "|" bars and beats, ":" minutes and seconds, else samples.
LocationKind locationKindOfText(std::string_view text);

// Converts timeline positions between samples and the other counting kinds for one session:
// one tempo throughout, 4/4, 960 ticks per beat, the session starting at sample 0.
class SessionClock {
public:
    static constexpr std::int64_t ticksPerBeat = 960;
    static constexpr std::int64_t beatsPerBar = 4;
    // No position lies further than a day from the start, so no conversion can overflow.
    static constexpr std::int64_t maxSeconds = 24 * 60 * 60;

    SessionClock(std::int64_t sampleRate, double tempo);

    // The sample position of a location text in the given kind: "5|1|0" (Pro Tools' padded
    // " 5| 1| 000" too), "1:05.250", "48000". Nothing for a malformed text, a beat outside 1..4,
    // a tick outside 0..959, seconds outside 0..59 or a position further than a day away.
    // Positions before the session start come back negative.
    std::optional<std::int64_t> parse(std::string_view text, LocationKind kind) const;

    // The text of a sample position, as the facade writes locations: "5|1|0", "1:05.250", "48000".
    std::string format(std::int64_t samples, LocationKind kind) const;

    std::int64_t sampleRate() const { return m_sampleRate; }
    double tempo() const { return m_tempo; }

private:
    std::int64_t samplesFromTicks(std::int64_t ticks) const;
    std::int64_t ticksFromSamples(std::int64_t samples) const;

    std::int64_t m_sampleRate;
    double m_tempo;
};

} // namespace tandrel::dawsim
