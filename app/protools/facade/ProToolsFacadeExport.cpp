/*
 * Bounces one track to a file, and exports the mix, through PTSL. bounceTrack works through a
 * fixed sequence. It selects the track by name, then reads the track list to find that track's id,
 * builds the request from the id and the parameters, runs BounceTrack, and reads the written path
 * from the answer. Each stage reports into its own slice of the progress range through
 * scaledProgress. exportMix only serializes its parameters and runs one command.
 */
#include "ProToolsFacade.h"
#include "ProToolsActions.h"

#include "ExportRequestBuilders.h"
#include "ProgressSteps.h"

#include "core/errors/AppError.h"
#include "core/json/JsonCodec.h"
#include "protools/runner/ProToolsCommandRunner.h"

#include <algorithm>

namespace tandrel {

namespace {

std::string inQuotes(const std::string& text)
{
    // Quotes the text without escaping, for error messages only.
    return "\"" + text + "\"";
}

// The first of the response's file_paths; the requested place when Pro Tools names none.
std::string bouncedFilePath(const Json& response, const TrackBounceParams& params)
{
    if (!response.is_object())
        json::throwNotObject("BounceTrack response", response);
    // The fallback joins the folder and the file name with a slash: "/out" and "mix.wav" give
    // "/out/mix.wav".
    const std::string requested = params.outputDirectory + "/" + params.fileName;
    const Json* paths = json::find(response, "file_paths");
    if (!paths || paths->is_null())
        return requested;
    if (!paths->is_array())
        json::throwTypeMismatch("file_paths", "a list", *paths);
    // Unlike an absent or null list, an empty list throws, and bounceTrack turns that into failure
    // text.
    if (paths->empty())
        throw FormatError("file_paths is empty");
    const Json& first = paths->front();
    if (first.is_null())
        return requested;
    return json::read<std::string>(first, "file_paths[0]");
}

} // namespace

QCoro::Task<CommandResult<std::string>> ProToolsFacade::bounceTrack(std::string trackName, TrackBounceParams params,
                                                                    ProgressCallback onProgress)
{
    using Result = CommandResult<std::string>;
    try {
        reportProgress(onProgress, 0);
        Names selected{trackName};
        const auto selection =
            co_await selectTracksByName(std::move(selected), true, scaledProgress(onProgress, 0, 0.2));
        if (!selection.isSuccess())
            co_return Result::failure("Failed to select track " + inQuotes(trackName) + ": "
                                      + selection.error().value_or("null"));
        reportProgress(onProgress, 0.2);

        const auto listing = co_await getTracks(scaledProgress(onProgress, 0.2, 0.1));
        if (!listing.isSuccess() || !listing.result())
            co_return Result::failure("Failed to get track information: " + listing.error().value_or("null"));
        const auto& tracks = *listing.result();
        // The first track whose name matches exactly is used.
        const auto track = std::find_if(tracks.begin(), tracks.end(),
                                        [&trackName](const Track& t) { return t.name == trackName; });
        if (track == tracks.end())
            throw StateError("Track " + inQuotes(trackName) + " not found");
        if (track->id.empty())
            co_return Result::failure("Track " + inQuotes(trackName) + " has no ID - cannot bounce");
        reportProgress(onProgress, 0.3);

        // The id found above goes into the request; the rest comes from params.
        const auto body = ptsl::toIndentedJson(createBounceTrackRequestBody(params, track->id));
        reportProgress(onProgress, 0.5);

        const auto bounce = co_await ProToolsCommandRunner::runSDKCommand(
            ptsl::CommandId::CId_BounceTrack, body, scaledProgress(onProgress, 0.5, 0.4), "BounceTrack");
        if (!bounce.isSuccess() || !bounce.result())
            co_return Result::failure(bounce.error().value_or("Failed to bounce track"));
        reportProgress(onProgress, 0.9);

        // This runs inside the try, so a malformed file_paths also becomes failure text.
        auto path = bouncedFilePath(*bounce.result(), params);
        reportProgress(onProgress, 1);
        co_return Result::success(std::move(path));
    } catch (const std::exception& error) {
        co_return Result::failure("Error bouncing track: " + errorText(error));
    }
}

QCoro::Task<CommandResult<void>> ProToolsFacade::exportMix(ExportMixParameters parameters,
                                                           ProgressCallback onProgress)
{
    // There is no try here, so a throw while building or serializing the body leaves the coroutine
    // as an exception.
    const auto body = ptsl::toIndentedJson(createExportMixRequestBody(parameters));
    co_return co_await runSdkAction(ptsl::CommandId::ExportMix, body, std::move(onProgress), "ExportMix");
}

} // namespace tandrel
