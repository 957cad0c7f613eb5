#pragma once

#include "CommandHandlerTable.h"
#include "ScriptHandlerTable.h"
#include "SimJson.h"
#include "SimTrack.h"
#include "TrackModel.h"

namespace tandrel::dawsim {

// Registers the PTSL commands and AppleScript files that act on the track model: tracks here,
// editing and clips (EditCommands), bounce and export (RenderCommands), and the scripts
// (TrackScripts).
void addTrackCommands(CommandHandlerTable& commands, ScriptHandlerTable& scripts);

// One track as GetTrackList lists it; `index` counts from 0.
Json trackListItem(const SimTrack& track, const TrackModel& model, std::size_t index, bool containsClips);

} // namespace tandrel::dawsim
