/*
 * Wraps single commands so that callers get plain values: runQuery builds a command, awaits
 * execute and yields its value or nothing, runAction does the same and yields true or false, and
 * both log a failure with the user-facing error text. The public functions only choose the
 * command, the log texts and any fixed arguments; exceptions thrown by a command are not caught
 * here.
 */
#include "DAWUtils.h"

#include "daw/commands/editing/SetEditModeOptionCommand.h"
#include "daw/commands/timeline/GetClipListCommand.h"
#include "daw/commands/timeline/GetMarkersCommand.h"
#include "daw/commands/timeline/GetTimelineSelectionCommand.h"
#include "daw/commands/timeline/SelectClipByNameCommand.h"
#include "daw/commands/timeline/SetMainCounterFormatCommand.h"
#include "daw/commands/track/GetTracksCommand.h"
#include "daw/commands/track/SelectTracksByNameCommand.h"
#include "daw/commands/transport/GetTransportStateCommand.h"

#include "core/log/LogService.h"

namespace tandrel::DAWUtils {

namespace {

// An absent user error shows as "null" in the log line.
std::string userErrorOf(const CommandResultCore& result)
{
    return result.userError().value_or("null");
}

// Runs an action command and reports its outcome in the log: true when it worked.
template <class C, class... Args>
QCoro::Task<bool> runAction(std::string successLine, std::string failurePrefix, std::shared_ptr<DAWFacade> facade,
                            Args... args)
{
    // The command is constructed from the facade followed by the forwarded arguments, in the order
    // the caller passed them.
    C command(std::move(facade), std::move(args)...);
    const auto result = co_await command.execute();
    if (!result.isSuccess()) {
        LogService::e(failurePrefix + userErrorOf(result));
        co_return false;
    }
    // Success is logged at info level with the fixed line; the command's result value is not
    // looked at.
    LogService::i(successLine);
    co_return true;
}

// Runs a query command: its value, or nothing after logging the failure.
template <class C, class... Args>
QCoro::Task<std::optional<typename C::ValueType>> runQuery(std::string failurePrefix, std::shared_ptr<DAWFacade> facade,
                                                           Args... args)
{
    C command(std::move(facade), std::move(args)...);
    auto result = co_await command.execute();
    if (!result.isSuccess()) {
        LogService::e(failurePrefix + userErrorOf(result));
        co_return std::nullopt;
    }
    // A successful command's result is returned without further checks.
    co_return result.result();
}

} // namespace

QCoro::Task<std::optional<std::vector<Track>>> getTracks(std::shared_ptr<DAWFacade> facade)
{
    return runQuery<GetTracksCommand>("❌ Failed to get tracks: ", std::move(facade));
}

QCoro::Task<std::optional<std::vector<Marker>>> getMarkers(std::shared_ptr<DAWFacade> facade)
{
    return runQuery<GetMarkersCommand>("❌ Failed to get markers: ", std::move(facade));
}

QCoro::Task<std::optional<TimelineSelection>> getTimeLineSelectionBarBeats(std::shared_ptr<DAWFacade> facade)
{
    // The selection is always requested as bars and beats.
    return runQuery<GetTimelineSelectionCommand>("❌ Failed to get timeline selection: ", std::move(facade),
                                                 TimelineLocationType::barsBeats);
}

QCoro::Task<TransportState> getTransportState(std::shared_ptr<DAWFacade> facade)
{
    // A failure is logged inside runQuery and then replaced by unknown, so callers cannot tell a
    // failed query from a DAW that reports unknown.
    auto state = co_await runQuery<GetTransportStateCommand>("❌ Failed to get transport state: ", std::move(facade));
    co_return state.value_or(TransportState::unknown);
}

QCoro::Task<std::optional<std::vector<Clip>>> getClips(std::shared_ptr<DAWFacade> facade)
{
    // Both optional integer arguments are passed empty.
    return runQuery<GetClipListCommand>("❌ Failed to get clips: ", std::move(facade), std::optional<std::int64_t>(),
                                        std::optional<std::int64_t>());
}

QCoro::Task<bool> selectClipByName(std::shared_ptr<DAWFacade> facade, std::string clipName)
{
    // True only when the command reports success; the outcome is logged either way.
    return runAction<SelectClipByNameCommand>("✅ Selected clip", "❌ Failed to select clip: ", std::move(facade),
                                              std::move(clipName));
}

QCoro::Task<bool> setMainCounterFormat(std::shared_ptr<DAWFacade> facade, TimelineLocationType type)
{
    return runAction<SetMainCounterFormatCommand>("✅ Set main counter format",
                                                  "❌ Failed to set main counter format: ", std::move(facade), type);
}

QCoro::Task<bool> setEditModeOption(std::shared_ptr<DAWFacade> facade)
{
    // The option and its value are fixed here, so this helper can only switch
    // linkTrackAndEditSelection on, never off.
    return runAction<SetEditModeOptionCommand>("✅ Set edit mode option",
                                               "❌ Failed to set edit mode option: ", std::move(facade),
                                               EditModeOption::linkTrackAndEditSelection, true);
}

QCoro::Task<bool> selectTracksByName(std::shared_ptr<DAWFacade> facade, std::vector<std::string> trackNames)
{
    // The trailing true fills SelectTracksByNameCommand's flag argument, the same position the
    // factory fills from a track update's value.
    return runAction<SelectTracksByNameCommand>("✅ Selected tracks", "❌ Failed to select tracks: ", std::move(facade),
                                                std::move(trackNames), true);
}

} // namespace tandrel::DAWUtils
