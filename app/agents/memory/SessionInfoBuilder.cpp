/*
 * Gathers a SessionState by running DAW query commands and DAWUtils reads through the shared
 * facade, one after another, each awaited before the next starts. query() turns a failed command
 * into an empty optional, so build decides only after all of them have run. A missing name, sample
 * rate, bit depth, audio format, track, clip or marker list gives the default state. A missing
 * edit-mode options, playback-mode or record-mode result leaves that field empty or unknown.
 * sessionName uses the same helper for one query.
 */
#include "SessionInfoBuilder.h"

#include "daw/commands/editing/GetEditModeOptionsCommand.h"
#include "daw/commands/session/GetSessionAudioFormatCommand.h"
#include "daw/commands/session/GetSessionBitDepthCommand.h"
#include "daw/commands/session/GetSessionNameCommand.h"
#include "daw/commands/session/GetSessionSampleRateCommand.h"
#include "daw/commands/transport/GetPlaybackModeCommand.h"
#include "daw/commands/transport/GetRecordModeCommand.h"
#include "daw/commands/utility/DAWUtils.h"

#include "core/log/LogService.h"

namespace tandrel::agents {

namespace {

// The value of a query command, or nothing when it failed or gave no value.
template <class C>
QCoro::Task<std::optional<typename C::ValueType>> query(std::shared_ptr<DAWFacade> facade)
{
    // The command takes the facade pointer by value: build passes copies because it reuses the
    // facade, and sessionName moves its own.
    C command(std::move(facade));
    auto result = co_await command.execute();
    // Only success or failure is kept; the error itself is dropped here.
    if (!result.isSuccess())
        co_return std::nullopt;
    co_return result.result();
}

} // namespace

QCoro::Task<std::string> SessionInfoBuilder::sessionName(std::shared_ptr<DAWFacade> facade)
{
    auto name = co_await query<GetSessionNameCommand>(std::move(facade));
    co_return name.value_or(std::string());
}

QCoro::Task<SessionState> SessionInfoBuilder::build(std::shared_ptr<DAWFacade> facade)
{
    auto name = co_await query<GetSessionNameCommand>(facade);
    auto sampleRate = co_await query<GetSessionSampleRateCommand>(facade);
    auto bitDepth = co_await query<GetSessionBitDepthCommand>(facade);
    auto audioFormat = co_await query<GetSessionAudioFormatCommand>(facade);
    auto tracks = co_await DAWUtils::getTracks(facade);
    auto clips = co_await DAWUtils::getClips(facade);
    // The transport state is not checked: whatever value it returns is stored by its enum name.
    const auto transportState = co_await DAWUtils::getTransportState(facade);
    // Stored as returned; when there is no selection, the codec and text writer write {}.
    auto selection = co_await DAWUtils::getTimeLineSelectionBarBeats(facade);
    auto markers = co_await DAWUtils::getMarkers(facade);
    auto editModeOptions = co_await query<GetEditModeOptionsCommand>(facade);
    auto playbackModes = co_await query<GetPlaybackModeCommand>(facade);
    const auto recordMode = co_await query<GetRecordModeCommand>(facade);

    // All twelve reads have already run, even when an early one failed.
    if (!name || !sampleRate || !bitDepth || !audioFormat || !tracks || !clips || !markers) {
        LogService::e("❌ Failed to build sessionInfo - missing critical data");
        // Everything that did load is discarded along with the missing parts.
        co_return defaultState();
    }

    SessionState state;
    state.name = std::move(*name);
    state.audioFormat = *audioFormat;
    state.bitDepth = *bitDepth;
    state.sampleRate = *sampleRate;
    state.transportState = std::string(enumName(transportState));
    state.tracks = std::move(*tracks);
    state.clips = std::move(*clips);
    state.markers = std::move(*markers);
    state.timeLineSelectionTicks = std::move(selection);
    // Without a result the list stays empty; each plain value is wrapped in its DawJsonForm by the
    // conversion.
    if (playbackModes)
        state.playbackModes.assign(playbackModes->begin(), playbackModes->end());
    // A failed record-mode query is reported as unknown rather than failing the build.
    state.recordMode = recordMode.value_or(RecordMode::unknown);
    state.editModeOptions = std::move(editModeOptions);
    co_return state;
}

} // namespace tandrel::agents
