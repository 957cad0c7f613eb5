/*
 * Finds the track that a preset for a given name went into: a parser reads the "(n)" suffix of a
 * track name against a base name, and the chooser scans the track list once, keeping the highest
 * suffix.
 */
#include "PresetTargetTrack.h"

#include <charconv>
#include <cstdint>
#include <optional>

namespace tandrel {

std::optional<std::int64_t> trackNameSuffixIndex(std::string_view name, std::string_view base)
{
    if (name == base)
        return 0;
    if (!name.starts_with(base))
        return std::nullopt;
    const auto rest = name.substr(base.size());
    // The size check keeps at least one digit: " ()" has size 3 and is refused, while " (7)" has
    // size 4.
    if (!rest.starts_with(" (") || !rest.ends_with(")") || rest.size() < 4)
        return std::nullopt;
    const auto digits = rest.substr(2, rest.size() - 3);
    for (const char c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Example: "Bass (12)" with the base "Bass" gives 12; digits beyond the int64 range make
    // from_chars fail, which gives 0.
    return error == std::errc() && end == digits.data() + digits.size() ? value : 0;
}

std::string presetTargetTrack(std::string_view trackName, const std::vector<Track>& tracks)
{
    std::string target(trackName);
    std::optional<std::int64_t> best;
    for (const auto& track : tracks) {
        const auto index = trackNameSuffixIndex(track.name, trackName);
        // With ">=", a later track with an equal index replaces an earlier one, so two tracks
        // named "Bass" yield the second.
        if (index && (!best || *index >= *best)) {
            best = index;
            target = track.name;
        }
    }
    return target;
}

} // namespace tandrel
