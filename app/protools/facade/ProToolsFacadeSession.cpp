/*
 * Handles the Pro Tools session lifecycle and session queries over PTSL. The lifecycle covers
 * creating, opening, closing, saving and saving under a new name, plus opening the last session
 * through AppleScript. The queries read the session's path, name, audio format, bit depth, sample
 * rate and file locations. Local helpers map the app's enums to PTSL values and split session
 * paths. saveSessionAs depends on getSessionPath: it saves beside the current session file.
 * createSession takes its folder from m_settings rather than from its parameters.
 */
#include "ProToolsFacade.h"
#include "ProToolsActions.h"

#include "ProToolsConversions.h"
#include "ProgressSteps.h"

#include "core/json/JsonCodec.h"
#include "core/log/LogService.h"
#include "protools/ptsl/CloseSessionRequestBody.h"
#include "protools/ptsl/CreateSessionRequestBody.h"
#include "protools/ptsl/OpenSessionRequestBody.h"
#include "protools/ptsl/PtslJsonWriter.h"
#include "protools/ptsl/SaveSessionAsRequestBody.h"
#include "protools/runner/ProToolsCommandRunner.h"

#include <cstdint>
#include <string_view>
#include <utility>

namespace tandrel {

using ptsl::CommandId;

namespace {

// This is matched with starts_with against the runner's error text, so it must stay identical to
// the prefix the runner writes.
constexpr std::string_view kScriptFailurePrefix = "AppleScript execution failed: ";

ptsl::FileType toPtslFileType(SessionAudioFormat format)
{
    // Any format other than aiff is sent as WAVE.
    return format == SessionAudioFormat::aiff ? ptsl::FileType::FT_AIFF : ptsl::FileType::FT_WAVE;
}

ptsl::BitDepth toPtslBitDepth(BitDepth depth)
{
    switch (depth) {
    case BitDepth::bit16: return ptsl::BitDepth::Bit16;
    case BitDepth::bit24: return ptsl::BitDepth::Bit24;
    case BitDepth::bit32Float: return ptsl::BitDepth::Bit32Float;
    }
    // Only reached for a value outside the listed enumerators, which is then sent as 24-bit.
    return ptsl::BitDepth::Bit24;
}

std::int32_t ptslFileFilterNumber(FileLocationTypeFilter filter)
{
    using F = FileLocationTypeFilter;
    // These are the numbers sent in file_filters; a value outside the list falls through to 1, the
    // same as allFiles.
    switch (filter) {
    case F::allFiles: return 1;
    case F::onTimelineFiles: return 2;
    case F::notOnTimelineFiles: return 3;
    case F::onlineFiles: return 4;
    case F::offlineFiles: return 5;
    case F::audioFiles: return 6;
    case F::videoFiles: return 7;
    case F::renderedFiles: return 8;
    case F::selectedClipsTimeline: return 101;
    case F::selectedClipsClipsList: return 102;
    }
    return 1;
}

// The last path component without its extension: "/a/Mix B.ptx" gives "Mix B", "Mix.final" "Mix".
std::string sessionNameFromSaveAsName(std::string_view name)
{
    // Only '/' separates folders. A bare ".ptx" leaves an empty name, which saveSessionAs rejects.
    if (const auto slash = name.find_last_of('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    if (const auto dot = name.find_last_of('.'); dot != std::string_view::npos)
        name = name.substr(0, dot);
    return std::string(name);
}

// The folder holding the session file, with a closing slash; empty when the path names none.
std::string folderOfSessionPath(std::string_view path)
{
    // "/S/Song/Song.ptx" gives "/S/Song/", and a bare "Song.ptx" gives an empty string.
    const auto slash = path.find_last_of('/');
    if (slash == std::string_view::npos)
        return {};
    return std::string(path.substr(0, slash + 1));
}

} // namespace

QCoro::Task<CommandResult<void>> ProToolsFacade::createSession(CreateSessionParams params, ProgressCallback onProgress)
{
    // The folder always comes from the settings; the one in the parameters is not used.
    const std::string location = co_await m_settings->getSessionLocationPath();
    const auto body = ptsl::CreateSessionRequestBody::create(
        params.sessionName, toPtslFileType(params.fileType), ProToolsSDKUtils::toPtslSampleRate(params.sampleRate),
        location, toPtslBitDepth(params.bitDepth));
    const auto result = co_await ProToolsCommandRunner::runSDKCommand(
        CommandId::CreateSession, ptsl::toIndentedJson(body), std::move(onProgress), "CreateSession");
    // Once Pro Tools has created the session the runner brings it to the front; a failure of that
    // step alone must not read as a failed creation, or the caller would create the session again.
    if (!result.isSuccess() && result.error() && result.error()->starts_with(kScriptFailurePrefix)) {
        LogService::w("ProTools: Session created, but bringing Pro Tools to the front failed", result.error());
        co_return CommandResult<void>::success();
    }
    // Any other failure, and every success, passes through without a value.
    co_return result.withoutValue<void>();
}

QCoro::Task<CommandResult<void>> ProToolsFacade::openSession(std::string sessionPath, ProgressCallback onProgress)
{
    const auto body = ptsl::OpenSessionRequestBody::create(std::move(sessionPath));
    co_return co_await runSdkAction(CommandId::OpenSession, ptsl::toIndentedJson(body), std::move(onProgress),
                                    "OpenSession");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::openLastSession(ProgressCallback onProgress)
{
    LogService::i("ProTools: Opening last session");
    // The AppleScript runner is called directly with no arguments.
    const auto result = co_await ProToolsCommandRunner::runAppleScriptCommand(
        {}, std::move(onProgress), "OpenLastSavedSessionProTools.applescript");
    co_return result.withoutValue<void>();
}

QCoro::Task<CommandResult<void>> ProToolsFacade::closeSession(bool saveOnClose, ProgressCallback onProgress)
{
    LogService::i("ProTools: Closing current session...");
    const auto body = ptsl::CloseSessionRequestBody::create(saveOnClose);
    co_return co_await runSdkAction(CommandId::CloseSession, ptsl::toIndentedJson(body), std::move(onProgress),
                                    "CloseSession");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::saveSession(ProgressCallback onProgress)
{
    // SaveSession is sent with a default-constructed save-as body, serialized like the other
    // requests.
    const auto result = co_await ProToolsCommandRunner::runSDKCommand(
        CommandId::SaveSession, ptsl::toIndentedJson(ptsl::SaveSessionAsRequestBody{}), std::move(onProgress),
        "SaveSession");
    co_return result.withoutValue<void>();
}

QCoro::Task<CommandResult<void>> ProToolsFacade::saveSessionAs(std::string sessionSaveAsName,
                                                               ProgressCallback onProgress)
{
    // An empty name would make Pro Tools save a file called ".ptx"; "." and ".." would leave the folder.
    const std::string newName = sessionNameFromSaveAsName(sessionSaveAsName);
    if (newName.empty() || newName == "." || newName == "..")
        co_return CommandResult<void>::failure("Invalid session name: \"" + sessionSaveAsName + "\"");

    // onProgress is copied rather than moved here because the save command below still needs it.
    const auto path = co_await getSessionPath(onProgress);
    if (!path.isSuccess())
        co_return path.withoutValue<void>();

    // A success without a value reads as "", which gives an empty folder and so the failure below.
    const std::string folder = folderOfSessionPath(path.result().value_or(""));
    if (folder.empty())
        co_return CommandResult<void>::failure("The session path has no folder: \"" + path.result().value_or("")
                                               + "\"");

    LogService::i("ProTools: Saving session as → " + newName + " to " + folder);
    // With session path "/S/Song/Song.ptx" and the name "Take 2.ptx", Pro Tools is asked for "Take
    // 2" in "/S/Song/".
    const auto body = ptsl::SaveSessionAsRequestBody::create(newName, folder);
    co_return co_await runSdkAction(CommandId::SaveSessionAs, ptsl::toIndentedJson(body), std::move(onProgress),
                                    "SaveAsSession");
}

QCoro::Task<CommandResult<std::string>> ProToolsFacade::getSessionPath(ProgressCallback onProgress)
{
    LogService::i("ProTools: Getting session path");
    const auto result = co_await ProToolsCommandRunner::runSDKCommand(CommandId::GetSessionPath, "",
                                                                      std::move(onProgress), "GetSessionPath");
    if (!result.isSuccess())
        co_return CommandResult<std::string>::failure("Failed to get session path: " + result.error().value_or(""));
    // The path sits one level down, inside the session_path object; require is applied at both
    // levels.
    const Json sessionPath = json::require<Json>(*result.result(), "session_path");
    co_return CommandResult<std::string>::success(json::require<std::string>(sessionPath, "path"));
}

QCoro::Task<CommandResult<std::string>> ProToolsFacade::getSessionName(ProgressCallback onProgress)
{
    LogService::i("ProTools: Getting session name");
    const auto result = co_await ProToolsCommandRunner::runSDKCommand(CommandId::GetSessionName, "",
                                                                      std::move(onProgress), "GetSessionName");
    if (!result.isSuccess())
        co_return CommandResult<std::string>::failure("Failed to get session name: " + result.error().value_or(""));
    co_return CommandResult<std::string>::success(json::require<std::string>(*result.result(), "session_name"));
}

QCoro::Task<CommandResult<SessionAudioFormat>> ProToolsFacade::getSessionAudioFormat(ProgressCallback onProgress)
{
    LogService::i("ProTools: Getting session audio format");
    const auto result = co_await ProToolsCommandRunner::runSDKCommand(
        CommandId::GetSessionAudioFormat, "", std::move(onProgress), "GetSessionAudioFormat");
    if (!result.isSuccess())
        co_return CommandResult<SessionAudioFormat>::failure("Failed to get audio format: "
                                                             + result.error().value_or(""));
    const auto setting = json::require<std::string>(*result.result(), "current_setting");
    // The text setting is mapped to the app's enum by sessionAudioFormatFromString.
    co_return CommandResult<SessionAudioFormat>::success(sessionAudioFormatFromString(setting));
}

QCoro::Task<CommandResult<BitDepth>> ProToolsFacade::getSessionBitDepth(ProgressCallback onProgress)
{
    LogService::i("ProTools: Getting session bit depth");
    const auto result = co_await ProToolsCommandRunner::runSDKCommand(CommandId::GetSessionBitDepth, "",
                                                                      std::move(onProgress), "GetSessionBitDepth");
    if (!result.isSuccess())
        co_return CommandResult<BitDepth>::failure("Failed to get bit depth: " + result.error().value_or(""));
    const auto setting = json::require<std::string>(*result.result(), "current_setting");
    co_return CommandResult<BitDepth>::success(bitDepthFromString(setting));
}

QCoro::Task<CommandResult<SampleRate>> ProToolsFacade::getSessionSampleRate(ProgressCallback onProgress)
{
    LogService::i("ProTools: Getting session sample rate");
    const auto result = co_await ProToolsCommandRunner::runSDKCommand(
        CommandId::GetSessionSampleRate, "", std::move(onProgress), "GetSessionSampleRate");
    if (!result.isSuccess())
        co_return CommandResult<SampleRate>::failure("Failed to get sample rate: " + result.error().value_or(""));
    const auto rate = json::require<std::string>(*result.result(), "sample_rate");
    // The rate arrives as text and is converted by convertPtslToSampleRate.
    co_return CommandResult<SampleRate>::success(convertPtslToSampleRate(rate));
}

QCoro::Task<CommandResult<std::vector<FileLocation>>> ProToolsFacade::getFileLocations(
    std::optional<std::vector<FileLocationTypeFilter>> filters, std::optional<std::int64_t> pageLimit,
    std::optional<std::int64_t> pageOffset, ProgressCallback onProgress)
{
    using Result = CommandResult<std::vector<FileLocation>>;
    // The try covers body building, the command and parsing, so any throw becomes "Error getting
    // file locations: ...".
    try {
        reportProgress(onProgress, 0.0);
        // No filters, or an empty list, means all files only.
        if (!filters || filters->empty())
            filters = std::vector<FileLocationTypeFilter>{FileLocationTypeFilter::allFiles};

        Json numbers = Json::array();
        for (const auto filter : *filters)
            numbers.push_back(ptslFileFilterNumber(filter));
        Json body = Json::object();
        body["file_filters"] = std::move(numbers);
        // Pagination is sent only when one of the two is given, and each key only when it is set:
        // a limit of 50 alone sends {"page_limit":50}.
        if (pageLimit || pageOffset) {
            Json pagination = Json::object();
            if (pageLimit)
                pagination["page_limit"] = *pageLimit;
            if (pageOffset)
                pagination["page_offset"] = *pageOffset;
            body["pagination_request"] = std::move(pagination);
        }

        reportProgress(onProgress, 0.3);
        const auto result = co_await ProToolsCommandRunner::runSDKCommand(
            CommandId::GetFileLocation, ptsl::compactJson(body), onProgress, "GetFileLocations");
        if (!result.isSuccess())
            co_return Result::failure(result.error().value_or("Failed to get file locations"));

        reportProgress(onProgress, 0.7);
        // A missing file_locations gives an empty list, not an error.
        const auto elements = json::valueOr<std::vector<Json>>(*result.result(), "file_locations", {});
        std::vector<FileLocation> locations;
        locations.reserve(elements.size());
        for (const auto& element : elements) {
            // A non-object element throws, and the catch turns that into a failure for the whole
            // call.
            if (!element.is_object())
                json::throwNotObject("file_locations", element);
            FileLocation location;
            location.path = json::valueOr<std::string>(element, "path", "");
            // isOnline is only set when info is present; otherwise FileLocation keeps its default.
            if (const auto info = json::optional<Json>(element, "info"))
                location.isOnline = json::valueOr<bool>(*info, "is_online", false);
            location.fileId = json::optional<std::string>(element, "file_id");
            locations.push_back(std::move(location));
        }

        reportProgress(onProgress, 1.0);
        co_return Result::success(std::move(locations));
    } catch (const std::exception& e) {
        co_return Result::failure("Error getting file locations: " + errorText(e));
    }
}

} // namespace tandrel
