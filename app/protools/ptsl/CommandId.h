/*
 * Names the PTSL commands by their vendor numbers and pairs each one with its text name for the
 * shared enum table helpers. enumTable lists every enumerator exactly once, spelled as in the
 * enum, and commandNumber gives the raw integer that goes on the wire. The numbers are sparse,
 * from 0 to 134, so the enum can be neither indexed as an array nor walked by incrementing.
 */
#pragma once

#include "core/json/EnumTable.h"

#include <array>
#include <cstdint>

namespace tandrel::ptsl {

// The PTSL commands the application sends: the number goes to the bridge, the name into the
// runner's logs. The numbers are the vendor's and must never be renumbered.
enum class CommandId : std::int32_t {
    // Each value is an explicit integer, not a position. Adding or reordering members leaves the
    // others unchanged, but editing a number changes which command the bridge runs.
    CreateSession = 0,
    OpenSession = 1,
    GetTrackList = 3,
    RenameTargetTrack = 8,
    GetTaskStatus = 12,
    HostReadyCheck = 13,
    GetFileLocation = 16,
    CloseSession = 17,
    SaveSession = 18,
    SaveSessionAs = 19,
    Cut = 20,
    Copy = 21,
    Paste = 22,
    Clear = 23,
    ExportMix = 28,
    SetPlaybackMode = 32,
    GetSessionAudioFormat = 34,
    GetSessionSampleRate = 35,
    GetSessionBitDepth = 36,
    GetSessionName = 42,
    GetSessionPath = 43,
    GetPlaybackMode = 56,
    GetRecordMode = 57,
    GetTransportState = 59,
    TogglePlayState = 64,
    ToggleRecordEnable = 65,
    GetMemoryLocations = 69,
    RegisterConnection = 70,
    CreateMemoryLocation = 71,
    CreateNewTracks = 72,
    SelectTracksByName = 73,
    GetEditMode = 74,
    SetEditMode = 75,
    GetEditTool = 76,
    SetEditTool = 77,
    GetEditModeOptions = 79,
    SetEditModeOptions = 80,
    SetTimelineSelection = 81,
    GetTimelineSelection = 82,
    SetTrackMuteState = 85,
    SetTrackSoloState = 86,
    SetTrackRecordSafeEnableState = 89,
    SetTrackInputMonitorState = 90,
    SetTrackHiddenState = 92,
    SetTrackInactiveState = 93,
    SetTrackFrozenState = 94,
    SetTrackOpenState = 96,
    SetMainCounterFormat = 100,
    Undo = 104,
    Redo = 105,
    // The last three keep a CId_ prefix both in the enum and in the names logged for them, unlike
    // the others.
    CId_GetClipList = 125,
    CId_GetMonitorOutputPath = 130,
    CId_BounceTrack = 134,
};

// The parameter is unnamed and unused: it only selects this overload by its type.
constexpr auto enumTable(CommandId)
{
    using E = CommandId;
    // The array's size, 53, is deduced from these entries and matches the enum's 53 members. A new
    // command needs an entry here as well as in the enum, or it has no name in this table.
    return std::array{
        EnumEntry<E>{E::CreateSession, "CreateSession"},
        EnumEntry<E>{E::OpenSession, "OpenSession"},
        EnumEntry<E>{E::GetTrackList, "GetTrackList"},
        EnumEntry<E>{E::RenameTargetTrack, "RenameTargetTrack"},
        EnumEntry<E>{E::GetTaskStatus, "GetTaskStatus"},
        EnumEntry<E>{E::HostReadyCheck, "HostReadyCheck"},
        EnumEntry<E>{E::GetFileLocation, "GetFileLocation"},
        EnumEntry<E>{E::CloseSession, "CloseSession"},
        EnumEntry<E>{E::SaveSession, "SaveSession"},
        EnumEntry<E>{E::SaveSessionAs, "SaveSessionAs"},
        EnumEntry<E>{E::Cut, "Cut"},
        EnumEntry<E>{E::Copy, "Copy"},
        EnumEntry<E>{E::Paste, "Paste"},
        EnumEntry<E>{E::Clear, "Clear"},
        EnumEntry<E>{E::ExportMix, "ExportMix"},
        EnumEntry<E>{E::SetPlaybackMode, "SetPlaybackMode"},
        EnumEntry<E>{E::GetSessionAudioFormat, "GetSessionAudioFormat"},
        EnumEntry<E>{E::GetSessionSampleRate, "GetSessionSampleRate"},
        EnumEntry<E>{E::GetSessionBitDepth, "GetSessionBitDepth"},
        EnumEntry<E>{E::GetSessionName, "GetSessionName"},
        EnumEntry<E>{E::GetSessionPath, "GetSessionPath"},
        EnumEntry<E>{E::GetPlaybackMode, "GetPlaybackMode"},
        EnumEntry<E>{E::GetRecordMode, "GetRecordMode"},
        EnumEntry<E>{E::GetTransportState, "GetTransportState"},
        EnumEntry<E>{E::TogglePlayState, "TogglePlayState"},
        EnumEntry<E>{E::ToggleRecordEnable, "ToggleRecordEnable"},
        EnumEntry<E>{E::GetMemoryLocations, "GetMemoryLocations"},
        EnumEntry<E>{E::RegisterConnection, "RegisterConnection"},
        EnumEntry<E>{E::CreateMemoryLocation, "CreateMemoryLocation"},
        EnumEntry<E>{E::CreateNewTracks, "CreateNewTracks"},
        EnumEntry<E>{E::SelectTracksByName, "SelectTracksByName"},
        EnumEntry<E>{E::GetEditMode, "GetEditMode"},
        EnumEntry<E>{E::SetEditMode, "SetEditMode"},
        EnumEntry<E>{E::GetEditTool, "GetEditTool"},
        EnumEntry<E>{E::SetEditTool, "SetEditTool"},
        EnumEntry<E>{E::GetEditModeOptions, "GetEditModeOptions"},
        EnumEntry<E>{E::SetEditModeOptions, "SetEditModeOptions"},
        EnumEntry<E>{E::SetTimelineSelection, "SetTimelineSelection"},
        EnumEntry<E>{E::GetTimelineSelection, "GetTimelineSelection"},
        EnumEntry<E>{E::SetTrackMuteState, "SetTrackMuteState"},
        EnumEntry<E>{E::SetTrackSoloState, "SetTrackSoloState"},
        EnumEntry<E>{E::SetTrackRecordSafeEnableState, "SetTrackRecordSafeEnableState"},
        EnumEntry<E>{E::SetTrackInputMonitorState, "SetTrackInputMonitorState"},
        EnumEntry<E>{E::SetTrackHiddenState, "SetTrackHiddenState"},
        EnumEntry<E>{E::SetTrackInactiveState, "SetTrackInactiveState"},
        EnumEntry<E>{E::SetTrackFrozenState, "SetTrackFrozenState"},
        EnumEntry<E>{E::SetTrackOpenState, "SetTrackOpenState"},
        EnumEntry<E>{E::SetMainCounterFormat, "SetMainCounterFormat"},
        EnumEntry<E>{E::Undo, "Undo"},
        EnumEntry<E>{E::Redo, "Redo"},
        EnumEntry<E>{E::CId_GetClipList, "CId_GetClipList"},
        EnumEntry<E>{E::CId_GetMonitorOutputPath, "CId_GetMonitorOutputPath"},
        EnumEntry<E>{E::CId_BounceTrack, "CId_BounceTrack"},
    };
}

// constexpr and a plain cast, so it works in constant expressions; for example,
// CommandId::CId_BounceTrack gives 134.
constexpr std::int32_t commandNumber(CommandId id)
{
    // The enum's underlying type is std::int32_t, so the cast loses nothing.
    return static_cast<std::int32_t>(id);
}

} // namespace tandrel::ptsl
