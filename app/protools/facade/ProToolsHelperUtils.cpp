#include "ProToolsHelperUtils.h"

#include "TrackRequestBuilders.h"

#include "protools/runner/ProToolsCommandRunner.h"

namespace tandrel {

QCoro::Task<CommandResult<void>> ProToolsHelperUtils::selectTracksByName(std::vector<std::string> trackNames,
                                                                         bool select, ProgressCallback onProgress)
{
    const auto body = ptsl::toIndentedJson(setTracksSelectedStateParams(trackNames, select));
    const auto result = co_await ProToolsCommandRunner::runSDKCommand(ptsl::CommandId::SelectTracksByName, body,
                                                                      std::move(onProgress), "SelectTracksByName");
    co_return result.withoutValue<void>();
}

} // namespace tandrel
