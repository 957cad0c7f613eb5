/*
 * Wraps one optional playback mode for SetPlaybackMode. create() always sets it, and a
 * default-constructed body writes no members at all.
 */
#pragma once

#include "core/json/JsonCodec.h"
#include "protools/ptsl/PtslEnums.h"

#include <optional>
#include <string>

namespace tandrel::ptsl {

// Request body of SetPlaybackMode.
struct SetPlaybackModeRequestBody {
    std::optional<PlaybackMode> playback_mode;

    bool operator==(const SetPlaybackModeRequestBody&) const = default;

    static SetPlaybackModeRequestBody create(PlaybackMode playbackMode)
    {
        SetPlaybackModeRequestBody body;
        body.playback_mode = playbackMode;
        return body;
    }

    static constexpr auto jsonFields()
    {
        using M = SetPlaybackModeRequestBody;
        return std::tuple{field("playback_mode", &M::playback_mode, FieldRule::OmitIfAbsent)}; // 1
    }
};

} // namespace tandrel::ptsl
