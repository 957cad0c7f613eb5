#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tandrel::dawsim {

// The edit window's mode, tool and eight option switches, by their PTSL names.
struct EditSettings {
    static constexpr std::array<std::string_view, 8> optionNames{
        "tab_to_transients",      "link_timeline_and_edit_selection", "link_track_and_edit_selection",
        "insertion_follows_playback", "automation_follows_edit",      "markers_follow_edit",
        "mirrored_midi_editing",  "layered_editing",
    };

    std::string mode = "EMO_Slip";
    std::string tool = "ET_Selector";
    std::array<bool, 8> options{}; // in the order of optionNames

    bool operator==(const EditSettings&) const = default;
};

} // namespace tandrel::dawsim
