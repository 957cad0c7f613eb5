/*
 * Checks presetTargetTrack, which picks from a session's track list the name that should take a
 * preset asked for under one track name. Each case builds tracks with tracksNamed and compares the
 * chosen name. The cases expect the request unchanged when nothing listed matches it. Otherwise
 * they expect the listed match with the highest all-digit " (n)" suffix, with names matched
 * exactly and case-sensitively.
 */
#include "daw/integration/PresetTargetTrack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tandrel {
namespace {

// Each track's id is "id-" plus its name, so ids are distinct whenever the names are.
std::vector<Track> tracksNamed(const std::vector<std::string>& names)
{
    std::vector<Track> tracks;
    for (const auto& name : names) {
        Track track;
        track.id = "id-" + name;
        track.name = name;
        tracks.push_back(track);
    }
    return tracks;
}

struct TargetCase {
    const char* name;
    std::string trackName;
    std::vector<std::string> listed;
    std::string target;
};

TEST(PresetTargetTrackTest, TheNewestTrackOfTheNameTakesThePreset)
{
    // Worked example: for "Vocal" the list "Vocal (10)", "Vocal", "Vocal (2)" gives "Vocal (10)".
    // The suffixes compare as numbers (10 > 2), though "(10)" sorts before "(2)" as text.
    const TargetCase cases[] = {
        {"no list", "Organ", {}, "Organ"},
        {"name not listed", "Organ", {"Bass", "Organ 2", "organ (2)"}, "Organ"},
        {"only the name", "Organ", {"Organ"}, "Organ"},
        {"second of the name", "Organ", {"Organ", "Organ (2)"}, "Organ (2)"},
        {"numbers, not text order", "Vocal", {"Vocal (10)", "Vocal", "Vocal (2)"}, "Vocal (10)"},
        {"parentheses in the name are literal", "Bass (DI)", {"Bass (DI)", "Bass (DI) (3)", "Bass (DI)2"},
         "Bass (DI) (3)"},
        {"suffix of a suffix", "Vocal (2)", {"Vocal", "Vocal (2)", "Vocal (2) (3)"}, "Vocal (2) (3)"},
        {"not only digits", "Vocal", {"Vocal", "Vocal (2a)", "Vocal ()", "Vocal (-3)"}, "Vocal"},
        // Digits too many to read count as the plain name; of equals the later one wins.
        {"unreadable number", "Vocal", {"Vocal (99999999999999999999)", "Vocal"}, "Vocal"},
    };
    // The case name follows any failure message, so a failing row can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(presetTargetTrack(c.trackName, tracksNamed(c.listed)), c.target) << c.name;
}

} // namespace
} // namespace tandrel
