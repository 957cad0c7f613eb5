#pragma once

#include "core/json/Json.h"
#include "core/json/JsonCodec.h"
#include "daw/values/EditModeOption.h"

#include <optional>

namespace tandrel {

// The session's eight edit-mode switches.
struct EditModeOptions {
    bool tabToTransients = false;
    bool linkTimelineAndEditSelection = false;
    bool linkTrackAndEditSelection = false;
    bool insertionFollowsPlayback = false;
    bool automationFollowsEdit = false;
    bool mirroredMidiEditing = false;
    bool markersFollowEdit = false;
    bool layeredEditing = false;

    // The switches to change in a copy; those left empty keep their value.
    struct Changes {
        std::optional<bool> tabToTransients;
        std::optional<bool> linkTimelineAndEditSelection;
        std::optional<bool> linkTrackAndEditSelection;
        std::optional<bool> insertionFollowsPlayback;
        std::optional<bool> automationFollowsEdit;
        std::optional<bool> mirroredMidiEditing;
        std::optional<bool> markersFollowEdit;
        std::optional<bool> layeredEditing;
    };

    bool operator==(const EditModeOptions&) const = default;

    // The inner object's keys, in PTSL's order (markers before mirrored MIDI, unlike the fields).
    // Absent or null switches read as false.
    static constexpr auto jsonFields()
    {
        using O = EditModeOptions;
        return std::tuple{
            field("tab_to_transients", &O::tabToTransients, FieldRule::Defaulted),
            field("link_timeline_and_edit_selection", &O::linkTimelineAndEditSelection, FieldRule::Defaulted),
            field("link_track_and_edit_selection", &O::linkTrackAndEditSelection, FieldRule::Defaulted),
            field("insertion_follows_playback", &O::insertionFollowsPlayback, FieldRule::Defaulted),
            field("automation_follows_edit", &O::automationFollowsEdit, FieldRule::Defaulted),
            field("markers_follow_edit", &O::markersFollowEdit, FieldRule::Defaulted),
            field("mirrored_midi_editing", &O::mirroredMidiEditing, FieldRule::Defaulted),
            field("layered_editing", &O::layeredEditing, FieldRule::Defaulted),
        };
    }

    // {"edit_mode_options": {...}}: also the body of the request that sets the options.
    Json toJson() const;
    // Reads a PTSL answer; "edit_mode_options" is required.
    static EditModeOptions fromJson(const Json& json);

    // opts.copyWith({.linkTrackAndEditSelection = true})
    EditModeOptions copyWith(const Changes& changes) const;
    // A copy with the switch named by the option set to value.
    EditModeOptions withOption(EditModeOption option, bool value) const;
};

} // namespace tandrel
