#pragma once

#include "daw/values/Timebase.h"
#include "daw/values/TrackFormat.h"
#include "daw/values/TrackType.h"
#include "protools/ptsl/PtslMessages.h"

#include <string>
#include <vector>

// The request bodies of the track operations.
namespace tandrel {

// Every track, in one page: the filter All, not inverted, additive; limit and offset 0.
ptsl::GetTrackListRequestBody getTracksParams();
// One track of the given name, placed after the last track.
ptsl::CreateNewTracksRequestBody createTrackParams(const std::string& name, TrackType type, TrackFormat format,
                                                   Timebase timebase);
// select true replaces the selection with the named tracks; false takes them out of it.
ptsl::SelectTracksByNameRequestBody setTracksSelectedStateParams(const std::vector<std::string>& names, bool select);
ptsl::SetTrackMuteStateRequestBody setTracksMuteStateParams(const std::vector<std::string>& names, bool mute);
ptsl::SetTrackSoloStateRequestBody setTracksSoloStateParams(const std::vector<std::string>& names, bool solo);
ptsl::SetTrackRecordSafeEnableStateRequestBody setTracksRecordSafeEnableStateParams(
    const std::vector<std::string>& names, bool recordSafe);
// The track is found by its current name; no track id is sent.
ptsl::RenameTargetTrackRequestBody setTrackNameParams(const std::string& currentName, const std::string& newName);
// {"track_names":[...],"enabled":b} without white space: the body of the track-state commands.
std::string trackStateParams(const std::vector<std::string>& names, bool enabled);

} // namespace tandrel
