#pragma once

#include "daw/commands/LegacyCompositeCommand.h"
#include "daw/integration/TrackPresetDescriptor.h"
#include "daw/integration/TrackPresetFiles.h"
#include "daw/values/Timebase.h"
#include "daw/values/TrackFormat.h"
#include "daw/values/TrackType.h"

#include <QCoro/QCoroTask>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tandrel {

class DAWFacade;

// Turns a track preset request into one composite command: create the track (when asked), load
// its core preset, arm an instrument track, and add one stereo aux track per effect preset.
class TrackPresetCommandBuilder {
public:
    // Never null: a request whose core preset is not found still gives a command, whose run
    // creates the track when asked and then fails naming the preset; the sound "none" asks for
    // no preset and is no failure. The session's track list is
    // read while building. Raises when the preset root cannot be listed (or there is no
    // Documents folder).
    static QCoro::Task<std::unique_ptr<LegacyCompositeCommand>> build(std::shared_ptr<DAWFacade> facade,
                                                                      std::string trackName, TrackType trackType,
                                                                      TrackFormat trackFormat, Timebase trackTimebase,
                                                                      TrackPresetDescriptor presetDescriptor,
                                                                      bool isCreateNewTrack);

    // Whether the request asks for no preset at all (the sound "none").
    static bool isNoPreset(const TrackPresetDescriptor& descriptor);

    // "sound/subtype/kind/adjective", as the search's messages name a request.
    static std::string describe(const TrackPresetDescriptor& descriptor, const std::string& kind);

    // "VI" for an instrument track, "Tracking" for every other type.
    static std::string presetKind(TrackType trackType);

    // Searches the preset root (recursively, ignoring letter case) for the core preset and the
    // effect presets it calls for; the subtype "default" also finds a preset kept without a
    // subtype folder. Raises only when the preset root itself cannot be listed.
    static QCoro::Task<TrackPresetFiles> getPresetFiles(TrackPresetDescriptor descriptor,
                                                        std::filesystem::path presetRoot, std::string kind);
    // The same search, without waiting; for callers outside the event loop.
    static TrackPresetFiles findPresetFiles(const TrackPresetDescriptor& descriptor,
                                            const std::filesystem::path& presetRoot, const std::string& kind);

    // The first regular file of `directory` (not recursive) whose lower-cased name equals the
    // lower-cased `fileName`.
    static QCoro::Task<std::optional<std::filesystem::path>> findFileCaseInsensitive(std::filesystem::path directory,
                                                                                     std::string fileName);

    // How Pro Tools is given a preset: its path relative to the preset root's parent ("Track
    // Presets"), "/"-separated, without the ".ptxp" extension.
    static std::string presetReference(const std::filesystem::path& presetFile,
                                       const std::filesystem::path& presetRoot);
};

} // namespace tandrel
