#include "ProToolsFacade.h"

namespace tandrel {

QCoro::Task<CommandResult<std::vector<Track>>> ProToolsFacade::getTracks(ProgressCallback onProgress)
{
    (void)onProgress;
    co_return CommandResult<std::vector<Track>>::failure("getTracks is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::createTrack(std::string trackName, TrackType trackType, TrackFormat format, Timebase timebase, ProgressCallback onProgress)
{
    (void)trackName;
    (void)trackType;
    (void)format;
    (void)timebase;
    (void)onProgress;
    co_return CommandResult<void>::failure("createTrack is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::deleteTracks(std::string trackName, ProgressCallback onProgress)
{
    (void)trackName;
    (void)onProgress;
    co_return CommandResult<void>::failure("deleteTracks is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::renameTrack(std::string currentName, std::string newName, ProgressCallback onProgress)
{
    (void)currentName;
    (void)newName;
    (void)onProgress;
    co_return CommandResult<void>::failure("renameTrack is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::selectTracksByName(Names trackNames, bool select, ProgressCallback onProgress)
{
    (void)trackNames;
    (void)select;
    (void)onProgress;
    co_return CommandResult<void>::failure("selectTracksByName is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::soloTracks(Names trackNames, bool solo, ProgressCallback onProgress)
{
    (void)trackNames;
    (void)solo;
    (void)onProgress;
    co_return CommandResult<void>::failure("soloTracks is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::muteTracks(Names trackNames, bool mute, ProgressCallback onProgress)
{
    (void)trackNames;
    (void)mute;
    (void)onProgress;
    co_return CommandResult<void>::failure("muteTracks is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::recordEnableTracks(std::string trackName, TrackType trackType, bool recordEnable, ProgressCallback onProgress)
{
    (void)trackName;
    (void)trackType;
    (void)recordEnable;
    (void)onProgress;
    co_return CommandResult<void>::failure("recordEnableTracks is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::recordSafeEnableTracks(Names trackNames, bool recordSafe, ProgressCallback onProgress)
{
    (void)trackNames;
    (void)recordSafe;
    (void)onProgress;
    co_return CommandResult<void>::failure("recordSafeEnableTracks is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setTracksActive(Names trackNames, bool active, ProgressCallback onProgress)
{
    (void)trackNames;
    (void)active;
    (void)onProgress;
    co_return CommandResult<void>::failure("setTracksActive is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setTracksFrozen(Names trackNames, bool frozen, ProgressCallback onProgress)
{
    (void)trackNames;
    (void)frozen;
    (void)onProgress;
    co_return CommandResult<void>::failure("setTracksFrozen is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setTracksInputMonitor(Names trackNames, bool enabled, ProgressCallback onProgress)
{
    (void)trackNames;
    (void)enabled;
    (void)onProgress;
    co_return CommandResult<void>::failure("setTracksInputMonitor is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setTracksOpen(Names trackNames, bool open, ProgressCallback onProgress)
{
    (void)trackNames;
    (void)open;
    (void)onProgress;
    co_return CommandResult<void>::failure("setTracksOpen is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setTracksShown(Names trackNames, bool shown, ProgressCallback onProgress)
{
    (void)trackNames;
    (void)shown;
    (void)onProgress;
    co_return CommandResult<void>::failure("setTracksShown is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setTrackVolume(std::string trackName, TrackType trackType, double volume, bool absolute, ProgressCallback onProgress)
{
    (void)trackName;
    (void)trackType;
    (void)volume;
    (void)absolute;
    (void)onProgress;
    co_return CommandResult<void>::failure("setTrackVolume is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setTrackPan(std::string trackName, TrackType trackType, std::vector<double> pan, bool absolute, ProgressCallback onProgress)
{
    (void)trackName;
    (void)trackType;
    (void)pan;
    (void)absolute;
    (void)onProgress;
    co_return CommandResult<void>::failure("setTrackPan is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setInputForTrack(std::string trackName, std::string inputName, ProgressCallback onProgress)
{
    (void)trackName;
    (void)inputName;
    (void)onProgress;
    co_return CommandResult<void>::failure("setInputForTrack is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::setOutputForTrack(std::string trackName, std::string outputName, ProgressCallback onProgress)
{
    (void)trackName;
    (void)outputName;
    (void)onProgress;
    co_return CommandResult<void>::failure("setOutputForTrack is not available yet");
}

QCoro::Task<CommandResult<std::string>> ProToolsFacade::getTrackInput(std::string trackName, ProgressCallback onProgress)
{
    (void)trackName;
    (void)onProgress;
    co_return CommandResult<std::string>::failure("getTrackInput is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::loadTrackPreset(std::string trackName, TrackType trackType, std::string presetFile, std::vector<Track> tracks, ProgressCallback onProgress)
{
    (void)trackName;
    (void)trackType;
    (void)presetFile;
    (void)tracks;
    (void)onProgress;
    co_return CommandResult<void>::failure("loadTrackPreset is not available yet");
}

QCoro::Task<CommandResult<Insert>> ProToolsFacade::findFirstFreeInsertSlot(std::string trackName, TrackType trackType, std::optional<std::string> insertGroup, ProgressCallback onProgress)
{
    (void)trackName;
    (void)trackType;
    (void)insertGroup;
    (void)onProgress;
    co_return CommandResult<Insert>::failure("findFirstFreeInsertSlot is not available yet");
}

QCoro::Task<CommandResult<void>> ProToolsFacade::createPlaylist(std::string trackName, std::string playlistName, ProgressCallback onProgress)
{
    (void)trackName;
    (void)playlistName;
    (void)onProgress;
    co_return CommandResult<void>::failure("createPlaylist is not available yet");
}

} // namespace tandrel
