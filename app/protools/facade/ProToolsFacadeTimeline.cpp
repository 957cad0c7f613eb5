#include "ProToolsFacade.h"

namespace tandrel {

QCoro::Task<CommandResult<TimelineSelection>> ProToolsFacade::getTimelineSelection(TimelineLocationType type, ProgressCallback onProgress)
{
    (void)type;
    (void)onProgress;
    co_return CommandResult<TimelineSelection>::failure("getTimelineSelection is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setTimelineSelection(TimelineSelection selection, ProgressCallback onProgress)
{
    (void)selection;
    (void)onProgress;
    co_return CommandResult<void>::failure("setTimelineSelection is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setTimelineStartLocation(TimelineLocation location, ProgressCallback onProgress)
{
    (void)location;
    (void)onProgress;
    co_return CommandResult<void>::failure("setTimelineStartLocation is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setTimelineEndLocation(TimelineLocation location, ProgressCallback onProgress)
{
    (void)location;
    (void)onProgress;
    co_return CommandResult<void>::failure("setTimelineEndLocation is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setPreRollDuration(TimelineLocation duration, ProgressCallback onProgress)
{
    (void)duration;
    (void)onProgress;
    co_return CommandResult<void>::failure("setPreRollDuration is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setPostRollDuration(TimelineLocation duration, ProgressCallback onProgress)
{
    (void)duration;
    (void)onProgress;
    co_return CommandResult<void>::failure("setPostRollDuration is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::enablePreRoll(bool enable, ProgressCallback onProgress)
{
    (void)enable;
    (void)onProgress;
    co_return CommandResult<void>::failure("enablePreRoll is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::enablePostRoll(bool enable, ProgressCallback onProgress)
{
    (void)enable;
    (void)onProgress;
    co_return CommandResult<void>::failure("enablePostRoll is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::createMarker(std::string name, TimelineLocation startPosition, std::optional<TimelineLocation> endPosition, ProgressCallback onProgress)
{
    (void)name;
    (void)startPosition;
    (void)endPosition;
    (void)onProgress;
    co_return CommandResult<void>::failure("createMarker is not available yet");
}

QCoro::Task<CommandResult<std::vector<Marker>>> ProToolsFacade::getMarkers(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<std::vector<Marker>>::failure("getMarkers is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setMainCounterFormat(TimelineLocationType type, ProgressCallback onProgress)
{
    (void)type;
    (void)onProgress;
    co_return CommandResult<void>::failure("setMainCounterFormat is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::navigateToSessionStart(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<void>::failure("navigateToSessionStart is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::navigateToNextRegion(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<void>::failure("navigateToNextRegion is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::zoomInTimeline(ZoomDimension dimension, std::int64_t steps, ProgressCallback onProgress)
{
    (void)dimension;
    (void)steps;
    (void)onProgress;
    co_return CommandResult<void>::failure("zoomInTimeline is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::zoomOutTimeline(ZoomDimension dimension, std::int64_t steps, ProgressCallback onProgress)
{
    (void)dimension;
    (void)steps;
    (void)onProgress;
    co_return CommandResult<void>::failure("zoomOutTimeline is not available yet");
}

} // namespace tandrel
