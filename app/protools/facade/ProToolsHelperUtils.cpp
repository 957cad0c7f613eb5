/*
 * Sends PTSL's SelectTracksByName with a body built from the names and the select flag, passing
 * the runner's result back.
 */
#include "ProToolsHelperUtils.h"
#include "ProToolsActions.h"

#include "TrackRequestBuilders.h"

#include "protools/runner/ProToolsCommandRunner.h"

namespace tandrel {

QCoro::Task<CommandResult<void>> ProToolsHelperUtils::selectTracksByName(std::vector<std::string> trackNames,
                                                                         bool select, ProgressCallback onProgress)
{
    // No check on the list: an empty name list still sends the request.
    const auto body = ptsl::toIndentedJson(setTracksSelectedStateParams(trackNames, select));
    co_return co_await runSdkAction(ptsl::CommandId::SelectTracksByName, body, std::move(onProgress),
                                    "SelectTracksByName");
}

} // namespace tandrel
