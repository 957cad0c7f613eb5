/*
 * Keeps the command ids in a single X-macro list, PTSLC_CPP_COMMAND_IDS, from which both the
 * CommandId enumerators and the kCommandIds table of ids with their names are generated, so the
 * two cannot drift apart. commandIdName and commandIdFromName search that table in a straight line
 * in either direction and are constexpr, so they can run at compile time. The numbers have gaps,
 * and an id outside the list can still be held, but it has no name.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace PTSLC_CPP {

// The PTSL command ids we use, as (name, number). One list for the client, the simulator and
// the application, which can expand it into its own tables.
#define PTSLC_CPP_COMMAND_IDS(X)             \
    X(CreateSession, 0)                      \
    X(OpenSession, 1)                        \
    X(GetTrackList, 3)                       \
    X(RenameTargetTrack, 8)                  \
    X(GetTaskStatus, 12)                     \
    X(HostReadyCheck, 13)                    \
    X(GetFileLocation, 16)                   \
    X(CloseSession, 17)                      \
    X(SaveSession, 18)                       \
    X(SaveSessionAs, 19)                     \
    X(Cut, 20)                               \
    X(Copy, 21)                              \
    X(Paste, 22)                             \
    X(Clear, 23)                             \
    X(ExportMix, 28)                         \
    X(SetPlaybackMode, 32)                   \
    X(GetSessionAudioFormat, 34)             \
    X(GetSessionSampleRate, 35)              \
    X(GetSessionBitDepth, 36)                \
    X(GetSessionName, 42)                    \
    X(GetSessionPath, 43)                    \
    X(GetPlaybackMode, 56)                   \
    X(GetRecordMode, 57)                     \
    X(GetTransportState, 59)                 \
    X(TogglePlayState, 64)                   \
    X(ToggleRecordEnable, 65)                \
    X(GetMemoryLocations, 69)                \
    X(RegisterConnection, 70)                \
    X(CreateMemoryLocation, 71)              \
    X(CreateNewTracks, 72)                   \
    X(SelectTracksByName, 73)                \
    X(GetEditMode, 74)                       \
    X(SetEditMode, 75)                       \
    X(GetEditTool, 76)                       \
    X(SetEditTool, 77)                       \
    X(GetEditModeOptions, 79)                \
    X(SetEditModeOptions, 80)                \
    X(SetTimelineSelection, 81)              \
    X(GetTimelineSelection, 82)              \
    X(SetTrackMuteState, 85)                 \
    X(SetTrackSoloState, 86)                 \
    X(SetTrackRecordSafeEnableState, 89)     \
    X(SetTrackInputMonitorState, 90)         \
    X(SetTrackHiddenState, 92)               \
    X(SetTrackInactiveState, 93)             \
    X(SetTrackFrozenState, 94)               \
    X(SetTrackOpenState, 96)                 \
    X(SetMainCounterFormat, 100)             \
    X(Undo, 104)                             \
    X(Redo, 105)                             \
    X(CId_GetClipList, 125)                  \
    X(CId_GetMonitorOutputPath, 130)         \
    X(CId_BounceTrack, 134)

// A fixed underlying type, so any number the caller passes is a valid value (and passes through).
enum class CommandId : std::int32_t {
// Each entry expands to one enumerator; for example, X(Cut, 20) becomes Cut = 20.
#define PTSLC_CPP_COMMAND_ID_ENUMERATOR(name, number) name = number,
    PTSLC_CPP_COMMAND_IDS(PTSLC_CPP_COMMAND_ID_ENUMERATOR)
#undef PTSLC_CPP_COMMAND_ID_ENUMERATOR
};

// Pairs an id with the text of its enumerator, which the entry macro produces by stringizing, so
// Cut is named "Cut".
struct CommandIdEntry {
    CommandId id;
    std::string_view name;
};

// The element type and count are deduced from the initialisers, so adding an entry to the list
// adds one here with no other edit.
inline constexpr std::array kCommandIds{
#define PTSLC_CPP_COMMAND_ID_ENTRY(name, number) CommandIdEntry{CommandId::name, #name},
    PTSLC_CPP_COMMAND_IDS(PTSLC_CPP_COMMAND_ID_ENTRY)
#undef PTSLC_CPP_COMMAND_ID_ENTRY
};

// Stops the build when the number of entries in the list changes without this count being changed
// too.
static_assert(kCommandIds.size() == 53);

// The name of a known id; the empty text for any other number.
constexpr std::string_view commandIdName(CommandId id)
{
    // A straight-line search in list order, so if two entries ever shared a number, the first
    // one's name would win. static_cast<CommandId>(2) gives the empty text.
    for (const auto& entry : kCommandIds)
        if (entry.id == id)
            return entry.name;
    return {};
}

// The match is exact and case-sensitive: "Cut" gives CommandId::Cut, while "cut" gives nothing.
constexpr std::optional<CommandId> commandIdFromName(std::string_view name)
{
    for (const auto& entry : kCommandIds)
        if (entry.name == name)
            return entry.id;
    return std::nullopt;
}

} // namespace PTSLC_CPP
