/*
 * Declares the session snapshot the model reads, and the field list that the generic JSON record
 * code walks. The DAW values are wrapped in DawJsonForm so they are written in the DAW's own form
 * rather than by enum name. A JsonCodec specialization overrides the record writing for the
 * selection and the edit-mode options. toJson, appendJsonText and that codec are defined in
 * SessionMemory.cpp.
 */
#pragma once

#include "agents/memory/DawJsonForm.h"

#include "core/json/JsonCodec.h"
#include "daw/values/Clip.h"
#include "daw/values/EditModeOptions.h"
#include "daw/values/Marker.h"
#include "daw/values/TimelineSelection.h"
#include "daw/values/Track.h"

#include <optional>
#include <string>
#include <vector>

namespace tandrel::agents {

// A snapshot of the open DAW session, as the model reads it.
struct SessionState {
    std::string name;
    // These defaults are what the snapshot reports when the build finds critical data missing.
    DawJsonForm<SessionAudioFormat> audioFormat = SessionAudioFormat::wav;
    DawJsonForm<BitDepth> bitDepth = BitDepth::bit16;
    DawJsonForm<SampleRate> sampleRate = SampleRate::rate44100;
    // SessionInfoBuilder::build sets none of these five fields, so a built snapshot keeps their
    // defaults.
    bool isRecording = false;
    bool isPlaying = false;
    std::optional<bool> isInterleaved;
    std::string startTime;
    std::optional<std::int64_t> length;
    // build replaces this with the transport state's enum name.
    std::string transportState = "unknown";
    std::vector<Track> tracks;
    std::vector<Clip> clips;
    std::vector<Marker> markers;
    // Read in bars-beats, whatever the key says.
    std::optional<TimelineSelection> timeLineSelectionTicks;
    // Each element is written in its DAW form and read back by matching against the enum's table;
    // an unknown form throws.
    std::vector<DawJsonForm<PlaybackMode>> playbackModes;
    DawJsonForm<RecordMode> recordMode = RecordMode::unknown;
    // Written with its wrapping by the codec, not as a plain record field.
    std::optional<EditModeOptions> editModeOptions;

    bool operator==(const SessionState&) const = default;

    // Writing and reading go only through this list, so a member left out of it is neither written
    // nor read, though operator== still compares it.
    static constexpr auto jsonFields()
    {
        using S = SessionState;
        return std::tuple{
            field("name", &S::name),
            field("audioFormat", &S::audioFormat),
            field("bitDepth", &S::bitDepth),
            field("sampleRate", &S::sampleRate),
            field("isRecording", &S::isRecording),
            field("isPlaying", &S::isPlaying),
            field("isInterleaved", &S::isInterleaved),
            field("startTime", &S::startTime),
            field("length", &S::length),
            field("transportState", &S::transportState),
            field("tracks", &S::tracks),
            field("clips", &S::clips),
            field("markers", &S::markers),
            field("timeLineSelectionTicks", &S::timeLineSelectionTicks),
            field("playbackModes", &S::playbackModes),
            field("recordMode", &S::recordMode),
            field("editModeOptions", &S::editModeOptions),
        };
    }

    // Goes through JsonCodec<SessionState>::write, so it includes the codec's two exceptions.
    Json toJson() const;
    // Appends the compact text of toJson().
    void appendJsonText(std::string& out) const;
    std::string toString() const;
};

} // namespace tandrel::agents

namespace tandrel {

// The record's fields, except that a missing selection is {} rather than null and the edit-mode
// options keep their wrapping {"edit_mode_options": ...}.
template <>
struct JsonCodec<agents::SessionState> {
    static Json write(const agents::SessionState& v);
    static agents::SessionState read(const Json& v, std::string_view where);
};

} // namespace tandrel
