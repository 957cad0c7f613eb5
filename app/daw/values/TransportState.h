/*
 * Lists the DAW transport states with their enum table. Each value is paired with its name and
 * with a text form "TransportState.<name>".
 */
#pragma once

#include "core/json/EnumTable.h"

#include <array>
#include <string>
#include <string_view>

namespace tandrel {

// The DAW transport's state.
enum class TransportState { unknown, playing, stopped, recording, playingHalfSpeed, recordingHalfSpeed, fastForward, rewind, scrub, shuttle, primed, isCueing, isCued, isCuedForPreview, isStopping, isPreviewing };

// Each value gets one entry. The second column is the name that name lookups match. The third is
// the text that toString returns.
constexpr auto enumTable(TransportState)
{
    using E = TransportState;
    // Here the text is always the name with "TransportState." in front, so the two columns differ
    // only by that prefix.
    return std::array{
        EnumEntry<E>{E::unknown, "unknown", "TransportState.unknown"},
        EnumEntry<E>{E::playing, "playing", "TransportState.playing"},
        EnumEntry<E>{E::stopped, "stopped", "TransportState.stopped"},
        EnumEntry<E>{E::recording, "recording", "TransportState.recording"},
        EnumEntry<E>{E::playingHalfSpeed, "playingHalfSpeed", "TransportState.playingHalfSpeed"},
        EnumEntry<E>{E::recordingHalfSpeed, "recordingHalfSpeed", "TransportState.recordingHalfSpeed"},
        EnumEntry<E>{E::fastForward, "fastForward", "TransportState.fastForward"},
        EnumEntry<E>{E::rewind, "rewind", "TransportState.rewind"},
        EnumEntry<E>{E::scrub, "scrub", "TransportState.scrub"},
        EnumEntry<E>{E::shuttle, "shuttle", "TransportState.shuttle"},
        EnumEntry<E>{E::primed, "primed", "TransportState.primed"},
        EnumEntry<E>{E::isCueing, "isCueing", "TransportState.isCueing"},
        EnumEntry<E>{E::isCued, "isCued", "TransportState.isCued"},
        EnumEntry<E>{E::isCuedForPreview, "isCuedForPreview", "TransportState.isCuedForPreview"},
        EnumEntry<E>{E::isStopping, "isStopping", "TransportState.isStopping"},
        EnumEntry<E>{E::isPreviewing, "isPreviewing", "TransportState.isPreviewing"},
    };
}

// Returns the third column, so isCued gives "TransportState.isCued" and not the bare name.
std::string toString(TransportState state);

} // namespace tandrel
