#pragma once

#include "daw/values/Clip.h"
#include "daw/values/Marker.h"
#include "daw/values/TimelineLocationType.h"
#include "daw/values/TimelineSelection.h"
#include "daw/values/Track.h"
#include "daw/values/TransportState.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tandrel {

class DAWFacade;

// Everyday DAW queries and settings made by running one command each. Failures are logged with
// the user-facing error and come back as an absent value or false; exceptions reach the caller.
namespace DAWUtils {

QCoro::Task<std::optional<std::vector<Track>>> getTracks(std::shared_ptr<DAWFacade> facade);
QCoro::Task<std::optional<std::vector<Marker>>> getMarkers(std::shared_ptr<DAWFacade> facade);
QCoro::Task<std::optional<TimelineSelection>> getTimeLineSelectionBarBeats(std::shared_ptr<DAWFacade> facade);
// Never absent: a failed query gives TransportState::unknown.
QCoro::Task<TransportState> getTransportState(std::shared_ptr<DAWFacade> facade);
QCoro::Task<std::optional<std::vector<Clip>>> getClips(std::shared_ptr<DAWFacade> facade);
QCoro::Task<bool> selectClipByName(std::shared_ptr<DAWFacade> facade, std::string clipName);
QCoro::Task<bool> setMainCounterFormat(std::shared_ptr<DAWFacade> facade, TimelineLocationType type);
// Turns linkTrackAndEditSelection on.
QCoro::Task<bool> setEditModeOption(std::shared_ptr<DAWFacade> facade);
QCoro::Task<bool> selectTracksByName(std::shared_ptr<DAWFacade> facade, std::vector<std::string> trackNames);

} // namespace DAWUtils
} // namespace tandrel
