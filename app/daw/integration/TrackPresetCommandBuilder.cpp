/*
 * Builds the command for a track preset request. The core preset is found by a recursive search of
 * the preset root for a path ending in sound/subtype/kind/adjective/sound.ptxp, compared in lower
 * case. Its effect presets are named by an effects.json beside it and taken from an "effects"
 * folder one level up. build then reads the session's tracks and lists the children in order:
 * create the track when asked, load the core preset, arm an instrument track, then a create and a
 * load for each effect not already in the session.
 */
#include "TrackPresetCommandBuilder.h"

#include "daw/commands/CommandArguments.h"
#include "daw/commands/track/CreateTrackCommand.h"
#include "daw/commands/track/LoadTrackPresetCommand.h"
#include "daw/commands/track/RecordEnableTracksCommand.h"
#include "daw/commands/utility/DAWUtils.h"
#include "daw/integration/RecursiveFileSearch.h"
#include "daw/integration/TrackPresetCommand.h"
#include "daw/presets/PresetFolders.h"
#include "daw/values/TextMatching.h"

#include "core/errors/AppError.h"
#include "core/json/Json.h"
#include "core/log/LogService.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace tandrel {

namespace {

const std::string kPresetExtension = ".ptxp";

// Example: {"a", "b"} with ", " gives "a, b"; an empty list gives an empty text.
std::string joined(const std::vector<std::string>& parts, const std::string& separator)
{
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : separator) + parts[i];
    return text;
}

// The first entry of `directory` (not recursive) of the wanted kind whose lower-cased name
// equals `lowerName`.
std::optional<fs::path> findEntryIgnoringCase(const fs::path& directory, const std::string& lowerName, bool wantDirectory)
{
    // directory_iterator throws filesystem_error when the folder cannot be read, and that error
    // reaches the caller. `lowerName` must already be lower-case, because only the entry names are
    // lowered here. The kind checks follow symbolic links.
    for (const auto& entry : fs::directory_iterator(directory)) {
        const bool kindMatches = wantDirectory ? entry.is_directory() : entry.is_regular_file();
        if (kindMatches && asciiLower(entry.path().filename().string()) == lowerName)
            return entry.path();
    }
    return std::nullopt;
}

std::string readFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw StateError("Cannot open " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    // bad() is checked after the copy, so a read that fails partway is caught, not only a failure
    // to open.
    if (in.bad())
        throw StateError("Cannot read " + file.string());
    return text.str();
}

std::vector<std::string> effectNamesFrom(const std::string& text)
{
    const auto document = json::parse(text);
    if (!document.is_array())
        throw FormatError("effects.json is not a JSON array");
    std::vector<std::string> names;
    // Example: ["Reverb", 3] throws a FormatError naming 3, and an empty array gives no names.
    for (const auto& element : document) {
        if (!element.is_string())
            throw FormatError("effects.json holds a value that is not a text: " + json::dumpSafe(element));
        names.push_back(element.get<std::string>());
    }
    return names;
}

// The effect presets named by "effects.json" beside the core preset, from the "effects" folder
// of the kind folder; failures only shorten the list.
std::vector<fs::path> findEffectPresets(const fs::path& corePreset)
{
    // Example: for .../Bass/Tracking/Warm/Bass.ptxp, effects.json is looked for in Warm and the
    // "effects" folder in Tracking.
    const auto adjectiveFolder = corePreset.parent_path();
    std::optional<fs::path> effectsJson;
    std::optional<fs::path> effectsFolder;
    try {
        effectsJson = findEntryIgnoringCase(adjectiveFolder, "effects.json", false);
        effectsFolder = findEntryIgnoringCase(adjectiveFolder.parent_path(), "effects", true);
    } catch (const std::exception&) {
        // An unreadable folder counts as a missing one.
    }
    // Both must exist; without either one, no effect preset is used.
    if (!effectsJson || !effectsFolder) {
        LogService::e("Effects folder or JSON file not found");
        return {};
    }

    std::vector<fs::path> effects;
    try {
        for (const auto& name : effectNamesFrom(readFile(*effectsJson))) {
            // Each name gets ".ptxp" and is compared in lower case, so "Reverb" finds
            // "reverb.PTXP".
            const auto lowerFileName = asciiLower(name + kPresetExtension);
            // A single missing effect preset only warns; the others are kept.
            if (auto file = findEntryIgnoringCase(*effectsFolder, lowerFileName, false))
                effects.push_back(*file);
            else
                LogService::w("Effect preset not found: " + name + kPresetExtension);
        }
    } catch (const std::exception& error) {
        // A file that cannot be read or parsed drops the whole list, including effects already
        // found.
        LogService::e("Error reading effects.json: " + errorText(error));
        return {};
    }
    return effects;
}

} // namespace

std::string TrackPresetCommandBuilder::presetKind(TrackType trackType)
{
    // Example: TrackType::aux gives "Tracking".
    return trackType == TrackType::instrument ? "VI" : "Tracking";
}

namespace {

// The smallest path below `presetRoot` that ends with sound[/subtype]/kind/adjective/sound.ptxp.
std::optional<fs::path> findCorePreset(const TrackPresetDescriptor& descriptor, const std::string& subtype,
                                       const fs::path& presetRoot, const std::string& kind)
{
    // Example: sound "Bass", no subtype, kind "Tracking" and adjective "Warm" give the pattern
    // "/bass/tracking/warm/bass.ptxp".
    std::vector<std::string> parts{descriptor.sound};
    if (!subtype.empty())
        parts.push_back(subtype);
    parts.push_back(kind);
    parts.push_back(descriptor.adjective);
    parts.push_back(descriptor.sound + kPresetExtension);
    // Anchored at a folder boundary, so the sound "Vocal" does not match a "Female Vocal" folder.
    const auto pattern = "/" + asciiLower(joined(parts, "/"));

    // Listing order is up to the file system; the smallest matching path wins so the choice is
    // the same on every machine.
    const auto rootLength = (presetRoot / "").generic_string().size() - 1;
    // Example: for the root "/r", "/r/" has size 3, so rootLength is 2, the index of the slash
    // after the root. A path "/r/bass/..." puts the pattern's "/" at index 2 and passes. The size
    // check comes first so the unsigned subtraction cannot wrap.
    const auto matches = findFilesRecursively(presetRoot, [&pattern, rootLength](std::string_view path) {
        // The match must lie below the root: the pattern's leading "/" at or after its end.
        return path.size() >= pattern.size() && path.size() - pattern.size() >= rootLength
            && asciiLower(path.substr(path.size() - pattern.size())) == pattern;
    });
    // findFilesRecursively returns the paths sorted, so front() is the smallest.
    return matches.empty() ? std::nullopt : std::optional<fs::path>(matches.front());
}

} // namespace

bool TrackPresetCommandBuilder::isNoPreset(const TrackPresetDescriptor& descriptor)
{
    // Letter case is ignored, so "None" and "NONE" also count.
    return asciiLower(descriptor.sound) == "none";
}

std::string TrackPresetCommandBuilder::describe(const TrackPresetDescriptor& descriptor, const std::string& kind)
{
    // Without a subtype the segment stays empty, as in "Bass//Tracking/Warm".
    return descriptor.sound + "/" + descriptor.soundSubtype.value_or("") + "/" + kind + "/" + descriptor.adjective;
}

TrackPresetFiles TrackPresetCommandBuilder::findPresetFiles(const TrackPresetDescriptor& descriptor,
                                                            const fs::path& presetRoot, const std::string& kind)
{
    const auto subtype = descriptor.soundSubtype.value_or("");
    auto corePreset = findCorePreset(descriptor, subtype, presetRoot, kind);
    // The tools ask for the subtype "default" when the user named none; a sound whose presets have
    // no subtype folders keeps them right under the sound.
    if (!corePreset && asciiLower(subtype) == "default") {
        // Example: the subtype "Default" first looks for .../bass/default/tracking/warm/bass.ptxp,
        // then for .../bass/tracking/warm/bass.ptxp.
        corePreset = findCorePreset(descriptor, "", presetRoot, kind);
        if (corePreset)
            LogService::d("No \"default\" subtype folder for " + descriptor.sound + "; using its preset without one");
    }
    // An empty result holds neither a core preset nor effect presets. The StateError raised when
    // the root cannot be listed is not caught here and reaches the caller.
    if (!corePreset) {
        LogService::e("No core preset found for " + describe(descriptor, kind));
        return {};
    }
    return {.corePreset = corePreset, .effectPresets = findEffectPresets(*corePreset)};
}

QCoro::Task<TrackPresetFiles> TrackPresetCommandBuilder::getPresetFiles(TrackPresetDescriptor descriptor,
                                                                        fs::path presetRoot, std::string kind)
{
    // The body has no suspension point, so the search runs on whichever thread runs the task.
    co_return findPresetFiles(descriptor, presetRoot, kind);
}

QCoro::Task<std::optional<fs::path>> TrackPresetCommandBuilder::findFileCaseInsensitive(fs::path directory,
                                                                                        std::string fileName)
{
    // `fileName` is lowered here because findEntryIgnoringCase lowers only the entry names.
    co_return findEntryIgnoringCase(directory, asciiLower(fileName), false);
}

std::string TrackPresetCommandBuilder::presetReference(const fs::path& presetFile, const fs::path& presetRoot)
{
    // Example: the root "/d/P/R" and the file "/d/P/R/Bass/Tracking/Warm/Bass.ptxp" give
    // "R/Bass/Tracking/Warm/Bass", so the root folder's own name stays in the reference.
    auto relative = presetFile.lexically_relative(presetRoot.parent_path());
    relative.replace_extension();
    return relative.generic_string();
}

QCoro::Task<std::unique_ptr<LegacyCompositeCommand>> TrackPresetCommandBuilder::build(
    std::shared_ptr<DAWFacade> facade, std::string trackName, TrackType trackType, TrackFormat trackFormat,
    Timebase trackTimebase, TrackPresetDescriptor presetDescriptor, bool isCreateNewTrack)
{
    using namespace command_arguments;
    LogService::d("Building TrackPresetCommand for " + presetDescriptor.sound + ", " + presetDescriptor.adjective + ", "
                  + textOf(trackType) + ", " + trackName);

    const auto kind = presetKind(trackType);
    // Raises when there is no Documents folder or the root cannot be listed.
    const fs::path presetRoot = PresetFolders::presetRoot();
    // The sound "none" is the tools' way to ask for a track without a preset.
    const bool presetAsked = !isNoPreset(presetDescriptor);
    // Left empty for "none", so neither a load step nor effect steps are added.
    TrackPresetFiles files;
    if (presetAsked)
        files = co_await getPresetFiles(presetDescriptor, presetRoot, kind);

    const auto sessionTracks = co_await DAWUtils::getTracks(facade);
    std::vector<std::string> sessionTrackNames;
    // A failed read is only logged: then no existing track or aux track is found, and every effect
    // gets a create step.
    if (!sessionTracks) {
        LogService::e("Failed to get tracks");
    } else {
        for (const auto& track : *sessionTracks)
            sessionTrackNames.push_back(track.name);
        LogService::d("Track names in session: [" + joined(sessionTrackNames, ", ") + "]");
    }

    std::vector<std::unique_ptr<CommandBase>> children;
    std::optional<Track> existingTrack;
    // A track being created is never looked up, so existingTrack stays empty and postRun records
    // it as a new core track; otherwise the first session track with exactly this name is taken.
    if (isCreateNewTrack) {
        children.push_back(std::make_unique<CreateTrackCommand>(facade, trackName, trackType, trackFormat, trackTimebase));
    } else if (sessionTracks) {
        const auto found = std::find_if(sessionTracks->begin(), sessionTracks->end(),
                                        [&trackName](const Track& track) { return track.name == trackName; });
        if (found != sessionTracks->end())
            existingTrack = *found;
    }

    if (files.corePreset) {
        children.push_back(std::make_unique<LoadTrackPresetCommand>(facade, trackName, trackType,
                                                                    presetReference(*files.corePreset, presetRoot)));
        // The arm step directly follows the load, the pair that TrackPresetCommand::beforeChild
        // looks for when it retargets the arm.
        if (trackType == TrackType::instrument)
            children.push_back(std::make_unique<RecordEnableTracksCommand>(facade, std::vector<std::string>{trackName},
                                                                           trackType, true));
    }

    std::vector<std::string> existingAuxTrackNames;
    for (const auto& effectFile : files.effectPresets) {
        // The aux track is named after the effect file without its extension, so "Reverb.ptxp"
        // gives "Reverb".
        const auto auxName = effectFile.stem().string();
        // Names already in the session get no create or load step; they are passed on so that
        // postRun knows they were not created.
        if (std::find(sessionTrackNames.begin(), sessionTrackNames.end(), auxName) != sessionTrackNames.end()) {
            existingAuxTrackNames.push_back(auxName);
            LogService::d("Aux track " + auxName + " already exists. Skipping.");
            continue;
        }
        children.push_back(
            std::make_unique<CreateTrackCommand>(facade, auxName, TrackType::aux, TrackFormat::stereo, trackTimebase));
        children.push_back(std::make_unique<LoadTrackPresetCommand>(facade, auxName, TrackType::aux,
                                                                    presetReference(effectFile, presetRoot)));
    }

    // A preset that cannot be found fails the command once its other steps ran, so the tool never
    // reports a track with a preset it does not have.
    std::optional<std::string> missingPreset;
    // Not set for "none", which asks for no preset.
    if (presetAsked && !files.corePreset)
        missingPreset = "No track preset found for " + describe(presetDescriptor, kind);

    Json arguments{
        {"trackName", trackName},
        {"trackType", nameOf(trackType)},
        {"trackFormat", nameOf(trackFormat)},
        {"trackTimebase", nameOf(trackTimebase)},
        {"presetDescriptor", presetDescriptor.toJson()},
        {"isCreateNewTrack", isCreateNewTrack},
    };
    co_return std::make_unique<TrackPresetCommand>(std::move(facade), std::move(children), std::move(existingTrack),
                                                   std::move(existingAuxTrackNames), std::move(arguments),
                                                   std::move(missingPreset));
}

} // namespace tandrel
