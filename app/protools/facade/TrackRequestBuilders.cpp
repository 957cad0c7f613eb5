/*
 * Builds the request bodies of the track operations from domain values, converting track type,
 * format and timebase through the ProToolsTrackUtils helpers. Each function only constructs and
 * returns a value, and none keeps any state. Most return typed PTSL bodies, while trackStateParams
 * writes a compact JSON string directly.
 */
#include "TrackRequestBuilders.h"

#include "ProToolsTrackUtils.h"

namespace tandrel {

ptsl::GetTrackListRequestBody getTracksParams()
{
    // A pagination request of limit 0 and offset 0 is what the header describes as a single page
    // holding every track.
    return ptsl::GetTrackListRequestBody::create({ptsl::TrackListInvertibleFilter::create()},
                                                 ptsl::PaginationRequest::create(0, 0));
}

ptsl::CreateNewTracksRequestBody createTrackParams(const std::string& name, TrackType type, TrackFormat format,
                                                   Timebase timebase)
{
    // createTrackParams takes type before format, but the body's create takes format before type,
    // so the two are swapped here.
    return ptsl::CreateNewTracksRequestBody::create(name, toPtslTrackFormat(format), toPtslTrackType(type),
                                                    toPtslTrackTimeBase(timebase),
                                                    ptsl::PaginationRequest::create(0, 0));
}

ptsl::SelectTracksByNameRequestBody setTracksSelectedStateParams(const std::vector<std::string>& names, bool select)
{
    // With select false, subtract mode removes only the named tracks and leaves any other selected
    // track selected. With true, the named tracks replace the whole selection.
    return ptsl::SelectTracksByNameRequestBody::create(
        names, select ? ptsl::SelectionMode::SM_Replace : ptsl::SelectionMode::SM_Subtract,
        ptsl::PaginationRequest::create(0, 0));
}

ptsl::SetTrackMuteStateRequestBody setTracksMuteStateParams(const std::vector<std::string>& names, bool mute)
{
    return ptsl::SetTrackMuteStateRequestBody::create(names, mute);
}

ptsl::SetTrackSoloStateRequestBody setTracksSoloStateParams(const std::vector<std::string>& names, bool solo)
{
    return ptsl::SetTrackSoloStateRequestBody::create(names, solo);
}

ptsl::SetTrackRecordSafeEnableStateRequestBody setTracksRecordSafeEnableStateParams(
    const std::vector<std::string>& names, bool recordSafe)
{
    return ptsl::SetTrackRecordSafeEnableStateRequestBody::create(names, recordSafe);
}

ptsl::RenameTargetTrackRequestBody setTrackNameParams(const std::string& currentName, const std::string& newName)
{
    // The body's create takes the new name first and the current name second, the reverse of this
    // function's parameters.
    return ptsl::RenameTargetTrackRequestBody::create(newName, currentName);
}

std::string trackStateParams(const std::vector<std::string>& names, bool enabled)
{
    Json body = Json::object();
    body["track_names"] = names;
    body["enabled"] = enabled;
    return ptsl::compactJson(body);
}

} // namespace tandrel
