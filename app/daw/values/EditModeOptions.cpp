/*
 * Wraps the eight switches under a single "edit_mode_options" key for JSON and unwraps that key
 * when reading. It also builds modified copies, either from a set of optional changes or from one
 * named switch. Both copy methods start from a full copy of this object, so switches not mentioned
 * keep their values.
 */
#include "EditModeOptions.h"

namespace tandrel {

namespace {
constexpr std::string_view kKey = "edit_mode_options";
}

Json EditModeOptions::toJson() const
{
    Json out = Json::object();
    // The record's own keys go one level down, inside the wrapper object.
    out[std::string(kKey)] = recordToJson(*this);
    return out;
}

EditModeOptions EditModeOptions::fromJson(const Json& json)
{
    // Both the outer-object check and the missing-key error name the wrapper key, not a field.
    if (!json.is_object())
        json::throwNotObject(kKey, json);
    const Json* options = json::find(json, kKey);
    if (!options)
        json::throwMissing(kKey);
    return recordFromJson<EditModeOptions>(*options, kKey);
}

EditModeOptions EditModeOptions::copyWith(const Changes& changes) const
{
    EditModeOptions copy = *this;
    // Each change overrides only when set: {.layeredEditing = false} clears that switch and leaves
    // the other seven unchanged.
    copy.tabToTransients = changes.tabToTransients.value_or(tabToTransients);
    copy.linkTimelineAndEditSelection = changes.linkTimelineAndEditSelection.value_or(linkTimelineAndEditSelection);
    copy.linkTrackAndEditSelection = changes.linkTrackAndEditSelection.value_or(linkTrackAndEditSelection);
    copy.insertionFollowsPlayback = changes.insertionFollowsPlayback.value_or(insertionFollowsPlayback);
    copy.automationFollowsEdit = changes.automationFollowsEdit.value_or(automationFollowsEdit);
    copy.mirroredMidiEditing = changes.mirroredMidiEditing.value_or(mirroredMidiEditing);
    copy.markersFollowEdit = changes.markersFollowEdit.value_or(markersFollowEdit);
    copy.layeredEditing = changes.layeredEditing.value_or(layeredEditing);
    return copy;
}

EditModeOptions EditModeOptions::withOption(EditModeOption option, bool value) const
{
    EditModeOptions copy = *this;
    // The cases cover every enumerator; a value outside them returns the copy unchanged.
    switch (option) {
    case EditModeOption::tabToTransients: copy.tabToTransients = value; break;
    case EditModeOption::linkTimelineAndEditSelection: copy.linkTimelineAndEditSelection = value; break;
    case EditModeOption::linkTrackAndEditSelection: copy.linkTrackAndEditSelection = value; break;
    case EditModeOption::insertionFollowsPlayback: copy.insertionFollowsPlayback = value; break;
    case EditModeOption::automationFollowsEdit: copy.automationFollowsEdit = value; break;
    case EditModeOption::mirroredMidiEditing: copy.mirroredMidiEditing = value; break;
    case EditModeOption::markersFollowEdit: copy.markersFollowEdit = value; break;
    case EditModeOption::layeredEditing: copy.layeredEditing = value; break;
    }
    return copy;
}

} // namespace tandrel
