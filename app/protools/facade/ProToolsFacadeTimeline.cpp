/*
 * Reads and rewrites the Pro Tools timeline selection through PTSL SDK commands, and also creates
 * and lists markers, sets the main counter format, and navigates and zooms the timeline through
 * AppleScript scripts. Every selection edit (start, end, pre-roll, post-roll and their enable
 * flags) goes through changeSelection. It reads the whole selection with getTimelineSelection,
 * hands it to a SelectionChange lambda, and writes the result back with setTimelineSelection. If
 * the lambda returns a text instead of a selection, the edit is refused and nothing is written.
 * Each edit reads the selection fresh, so it is based on whatever Pro Tools reports at that
 * moment.
 */
#include "ProToolsFacade.h"
#include "ProToolsActions.h"

#include "ProToolsConversions.h"

#include "core/json/JsonCodec.h"
#include "core/log/LogService.h"
#include "protools/ptsl/CreateMemoryLocationRequestBody.h"
#include "protools/ptsl/GetTimelineSelectionRequestBody.h"
#include "protools/ptsl/PtslJsonWriter.h"
#include "protools/ptsl/SetMainCounterFormatRequestBody.h"
#include "protools/ptsl/SetTimelineSelectionRequestBody.h"
#include "protools/runner/ProToolsCommandRunner.h"

#include <functional>
#include <variant>
#include <utility>

namespace tandrel {

using ptsl::CommandId;

namespace {

// The kind of a JSON value as the failure texts name it.
std::string valueKindName(const std::optional<Json>& value)
{
    // A missing response and a JSON null are both named "Null" in the failure text of
    // getTimelineSelection.
    if (!value || value->is_null())
        return "Null";
    if (value->is_object())
        return "Map";
    if (value->is_array())
        return "List";
    if (value->is_string())
        return "String";
    if (value->is_boolean())
        return "bool";
    // Only floating numbers are named "double"; any kind not matched above falls through to "int".
    if (value->is_number_float())
        return "double";
    return "int";
}

// Gives true only when the key exists and holds the JSON boolean true, so a missing key, a string
// "true" or the number 1 all read as false, and the roll is treated as disabled.
bool isTrue(const Json& object, const char* key)
{
    const auto member = object.find(key);
    return member != object.end() && member->is_boolean() && member->get<bool>();
}

ptsl::TripleBool tripleBool(bool value)
{
    // Only the true and false states are ever produced from a plain bool.
    return value ? ptsl::TripleBool::TB_True : ptsl::TripleBool::TB_False;
}

// A changed selection computed from the current one; nothing when the change is refused (the
// failure text says why).
using SelectionChange = std::function<std::variant<TimelineSelection, std::string>(const TimelineSelection&)>;

// Keeps start, end and both enable flags, and replaces only the two roll locations.
TimelineSelection withRolls(const TimelineSelection& s, TimelineLocation preRoll, TimelineLocation postRoll)
{
    return TimelineSelection(s.start(), s.end(), std::move(preRoll), std::move(postRoll), s.enablePreRoll(),
                             s.enablePostRoll());
}

} // namespace

// Asks PTSL for the selection in the given location type, so every location parsed below is in
// that same type.
QCoro::Task<CommandResult<TimelineSelection>> ProToolsFacade::getTimelineSelection(TimelineLocationType type,
                                                                                   ProgressCallback onProgress)
{
    using Result = CommandResult<TimelineSelection>;
    const auto body = ptsl::GetTimelineSelectionRequestBody::create(toPtslLocationType(type));
    const auto result = co_await ProToolsCommandRunner::runSDKCommand(
        CommandId::GetTimelineSelection, ptsl::toIndentedJson(body), std::move(onProgress), "GetTimelineSelection");
    // A response that is absent or is not an object is refused with its kind, e.g. an array gives
    // "Unexpected response format from GetTimelineSelection: List".
    if (!result.result() || !result.result()->is_object())
        co_return Result::failure("Unexpected response format from GetTimelineSelection: "
                                  + valueKindName(result.result()));

    const Json& value = *result.result();
    // A key absent from the response falls back to the given text, which is parsed in the
    // requested type, so an object lacking keys still yields a full selection built from the
    // fallback texts.
    const auto location = [&](const char* key, const char* fallback) {
        return TimelineLocation::parse(json::valueOr<std::string>(value, key, fallback), type);
    };
    TimelineSelection selection(location("in_time", "1|1|0"), location("out_time", "2|1|0"),
                                location("pre_roll_start_time", "1|1|0"), location("post_roll_stop_time", "2|1|0"),
                                isTrue(value, "pre_roll_enabled"), isTrue(value, "post_roll_enabled"));
    co_return Result::success(std::move(selection));
}

// The location type of the whole request is taken from the start location alone, while the other
// locations go out as text, so all four locations are expected to share the start's type.
QCoro::Task<CommandResult<void>> ProToolsFacade::setTimelineSelection(TimelineSelection selection,
                                                                      ProgressCallback onProgress)
{
    // The play-start marker follows the new start.
    const auto body = ptsl::SetTimelineSelectionRequestBody::create(
        ptslLocationText(selection.start()), ptslLocationText(selection.start()), ptslLocationText(selection.end()),
        ptslLocationText(selection.preRoll()), ptslLocationText(selection.postRoll()),
        tripleBool(selection.enablePreRoll()), tripleBool(selection.enablePostRoll()),
        ptslLocationTypeOf(selection.start()));
    co_return co_await runSdkAction(CommandId::SetTimelineSelection, ptsl::toIndentedJson(body), std::move(onProgress),
                                    "SetTimelineSelection");
}

namespace {

// PTSL reads and writes the selection only as a whole: read it in `type`, change it, write it.
QCoro::Task<CommandResult<void>> changeSelection(ProToolsFacade* facade, TimelineLocationType type,
                                                 std::string operation, SelectionChange change,
                                                 ProgressCallback onProgress)
{
    // The caller's progress callback is copied here and moved into the write later, so one
    // callback hears both commands.
    const auto current = co_await facade->getTimelineSelection(type, onProgress);
    if (!current.isSuccess()) {
        // The underlying error is only logged; the returned failure carries the generic text
        // alone.
        LogService::e("Protools Facade - " + operation + " - Failed to get timeline selection: "
                      + current.userError().value_or(""));
        co_return CommandResult<void>::failure("Failed to get timeline selection");
    }
    // The lambda runs on the freshly read selection; a returned string becomes the failure as is.
    auto changed = change(*current.result());
    if (auto* refusal = std::get_if<std::string>(&changed))
        co_return CommandResult<void>::failure(std::move(*refusal));
    // This write happens only when the read succeeded and the change was accepted.
    co_return co_await facade->setTimelineSelection(std::get<TimelineSelection>(std::move(changed)),
                                                    std::move(onProgress));
}

} // namespace

QCoro::Task<CommandResult<void>> ProToolsFacade::setTimelineStartLocation(TimelineLocation location,
                                                                          ProgressCallback onProgress)
{
    // The current selection is read in the new location's own type, so the subtractions in the
    // lambda compare like units.
    const auto type = location.type();
    SelectionChange change = [location](const TimelineSelection& s) -> std::variant<TimelineSelection, std::string> {
        const auto origin = TimelineLocation::origin(location.type());
        // Written as a negated >= so that a location that does not compare at or above the origin
        // is refused as well as one before it.
        if (!(location >= origin))
            return std::string("Start location cannot be negative or invalid");
        // Worked in plain numbers: start 10, pre-roll 6, end 20, post-roll 24, new start 14 gives
        // shift 4, pre-roll 10, end 20, post-roll 24; a new start of 25 gives pre-roll 21, end 25,
        // post-roll 29.
        const auto shift = location - s.start();
        // The pre-roll keeps its length, held between the origin and the new start.
        auto preRoll = TimelineLocation::max(s.preRoll() + shift, origin);
        if (!(preRoll <= location))
            preRoll = location;
        // The end stays unless the new start passes it; the post-roll keeps its length after it.
        const auto end = TimelineLocation::max(location, s.end());
        // The post-roll length is post-roll minus end; a post-roll lying before the end would give
        // a negative length and is held at the end below.
        auto postRoll = end + (s.postRoll() - s.end());
        if (!(postRoll >= end))
            postRoll = end;
        return TimelineSelection(location, end, preRoll, postRoll, s.enablePreRoll(), s.enablePostRoll());
    };
    co_return co_await changeSelection(this, type, "setTimelineStartLocation", std::move(change),
                                       std::move(onProgress));
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setTimelineEndLocation(TimelineLocation location,
                                                                        ProgressCallback onProgress)
{
    const auto type = location.type();
    SelectionChange change = [location](const TimelineSelection& s) -> std::variant<TimelineSelection, std::string> {
        const auto origin = TimelineLocation::origin(location.type());
        if (!(location >= origin))
            return std::string("End location cannot be negative or invalid");
        // The start stays unless the new end comes before it; the pre-roll keeps its length.
        const auto start = TimelineLocation::min(location, s.start());
        // The pre-roll length is start minus pre-roll, measured back from the possibly moved
        // start. Example: start 10, pre-roll 6, end 20, post-roll 24 and a new end of 8 give start
        // 8, pre-roll 4, post-roll 12.
        auto preRoll = TimelineLocation::max(start - (s.start() - s.preRoll()), origin);
        if (!(preRoll <= start))
            preRoll = start;
        // The post-roll keeps its distance after the new end, and is never placed before it.
        auto postRoll = location + (s.postRoll() - s.end());
        if (!(postRoll >= location))
            postRoll = location;
        return TimelineSelection(start, location, preRoll, postRoll, s.enablePreRoll(), s.enablePostRoll());
    };
    co_return co_await changeSelection(this, type, "setTimelineEndLocation", std::move(change), std::move(onProgress));
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setPreRollDuration(TimelineLocation duration,
                                                                    ProgressCallback onProgress)
{
    // The duration is a length measured back from the start: start 10 and duration 3 put the
    // pre-roll at 7. The selection is read in the duration's type so both share units.
    const auto type = duration.type();
    // Not held at the origin: Pro Tools is sent what the arithmetic gives.
    SelectionChange change = [duration](const TimelineSelection& s) -> std::variant<TimelineSelection, std::string> {
        return withRolls(s, s.start() - duration, s.postRoll());
    };
    co_return co_await changeSelection(this, type, "setPreRollDuration", std::move(change), std::move(onProgress));
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setPostRollDuration(TimelineLocation duration,
                                                                     ProgressCallback onProgress)
{
    const auto type = duration.type();
    SelectionChange change = [duration](const TimelineSelection& s) -> std::variant<TimelineSelection, std::string> {
        // The post-roll is placed the given length after the end; the pre-roll and both flags stay
        // as read.
        return withRolls(s, s.preRoll(), s.end() + duration);
    };
    co_return co_await changeSelection(this, type, "setPostRollDuration", std::move(change), std::move(onProgress));
}

QCoro::Task<CommandResult<void>> ProToolsFacade::enablePreRoll(bool enable, ProgressCallback onProgress)
{
    SelectionChange change = [enable](const TimelineSelection& s) -> std::variant<TimelineSelection, std::string> {
        return TimelineSelection(s.start(), s.end(), s.preRoll(), s.postRoll(), enable, s.enablePostRoll());
    };
    // Only a flag changes, so the selection is read in bars and beats and its locations are
    // written back in that type.
    co_return co_await changeSelection(this, TimelineLocationType::barsBeats, "enablePreRoll", std::move(change),
                                       std::move(onProgress));
}

QCoro::Task<CommandResult<void>> ProToolsFacade::enablePostRoll(bool enable, ProgressCallback onProgress)
{
    SelectionChange change = [enable](const TimelineSelection& s) -> std::variant<TimelineSelection, std::string> {
        return TimelineSelection(s.start(), s.end(), s.preRoll(), s.postRoll(), s.enablePreRoll(), enable);
    };
    co_return co_await changeSelection(this, TimelineLocationType::barsBeats, "enablePostRoll", std::move(change),
                                       std::move(onProgress));
}

QCoro::Task<CommandResult<void>> ProToolsFacade::createMarker(std::string name, TimelineLocation startPosition,
                                                              std::optional<TimelineLocation> endPosition,
                                                              ProgressCallback onProgress)
{
    // With an end the memory location spans start to end as a selection; without one it is a
    // single-point marker and no end time is sent.
    std::optional<std::string> endTime;
    if (endPosition)
        endTime = ptslLocationText(*endPosition);
    const auto properties = endPosition ? ptsl::TimeProperties::TP_Selection : ptsl::TimeProperties::TP_Marker;
    const auto body = ptsl::CreateMemoryLocationRequestBody::create(std::move(name), ptslLocationText(startPosition),
                                                                    std::move(endTime), properties);
    co_return co_await runSdkAction(CommandId::CreateMemoryLocation, ptsl::toIndentedJson(body), std::move(onProgress),
                                    "CreateMarker");
}

QCoro::Task<CommandResult<std::vector<Marker>>> ProToolsFacade::getMarkers(ProgressCallback onProgress)
{
    using Result = CommandResult<std::vector<Marker>>;
    try {
        LogService::i("ProToolsFacade: getMarkers");
        // GetMemoryLocations is sent with an empty body.
        const auto result = co_await ProToolsCommandRunner::runSDKCommand(CommandId::GetMemoryLocations, "",
                                                                          std::move(onProgress), "GetMarkers");
        // A failed request is not a session without markers: callers must not take it for one.
        if (!result.isSuccess())
            co_return result.withoutValue<std::vector<Marker>>();
        // A successful command with no payload counts as a session without markers.
        if (!result.result())
            co_return Result::success(std::vector<Marker>{});

        std::vector<Marker> markers;
        try {
            // A missing "memory_locations" key gives an empty list. Any element that
            // Marker::fromJson throws on fails the whole call, so no partial list is ever
            // returned.
            const auto elements = json::valueOr<std::vector<Json>>(*result.result(), "memory_locations", {});
            markers.reserve(elements.size());
            for (const auto& element : elements)
                markers.push_back(Marker::fromJson(element));
        } catch (const std::exception& e) {
            LogService::e("ProTools: Failed to parse memory locations → " + errorText(e));
            co_return Result::failure("Failed to parse memory locations → " + errorText(e));
        }
        LogService::i("ProTools: Retrieved " + std::to_string(markers.size()) + " markers");
        co_return Result::success(std::move(markers));
    } catch (const std::exception& e) {
        LogService::e("ProToolsFacade: getMarkers failed: " + errorText(e));
        // Parse errors were already turned into failures above; any other exception is logged and
        // rethrown to whoever awaits the task.
        throw;
    }
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setMainCounterFormat(TimelineLocationType type,
                                                                      ProgressCallback onProgress)
{
    const auto body = ptsl::SetMainCounterFormatRequestBody::create(toPtslLocationType(type));
    co_return co_await runSdkAction(CommandId::SetMainCounterFormat, ptsl::toIndentedJson(body), std::move(onProgress),
                                    "SetMainCounterFormat");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::navigateToSessionStart(ProgressCallback onProgress)
{
    // The script runs with no arguments; its output is dropped and only success or failure is
    // passed on.
    const auto result = co_await ProToolsCommandRunner::runAppleScriptCommand({}, std::move(onProgress),
                                                                              "NavigateToSessionStart.applescript");
    co_return result.withoutValue<void>();
}

QCoro::Task<CommandResult<void>> ProToolsFacade::navigateToNextRegion(ProgressCallback onProgress)
{
    const auto result = co_await ProToolsCommandRunner::runAppleScriptCommand({}, std::move(onProgress),
                                                                              "NavigateToNextRegion.applescript");
    co_return result.withoutValue<void>();
}

namespace {

// The script gets three arguments in this order: the dimension's enum name, the direction word,
// and the step count as decimal text.
QCoro::Task<CommandResult<void>> changeZoom(ZoomDimension dimension, std::string direction, std::int64_t steps,
                                            ProgressCallback onProgress)
{
    // Built before the await: g++ 12 mishandles a braced list inside a co_await expression.
    std::vector<std::string> arguments{std::string(enumName(dimension)), std::move(direction),
                                       std::to_string(steps)};
    co_return co_await runScriptAction(std::move(arguments), std::move(onProgress), "ChangeTimelineZoom.applescript");
}

} // namespace

// Zooming in and out differ only in the direction word handed to changeZoom.
QCoro::Task<CommandResult<void>> ProToolsFacade::zoomInTimeline(ZoomDimension dimension, std::int64_t steps,
                                                                ProgressCallback onProgress)
{
    co_return co_await changeZoom(dimension, "in", steps, std::move(onProgress));
}

QCoro::Task<CommandResult<void>> ProToolsFacade::zoomOutTimeline(ZoomDimension dimension, std::int64_t steps,
                                                                 ProgressCallback onProgress)
{
    co_return co_await changeZoom(dimension, "out", steps, std::move(onProgress));
}

} // namespace tandrel
