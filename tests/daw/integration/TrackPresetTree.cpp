/*
 * Builds a throwaway preset tree for integration tests and a fake DAW session to run against it.
 * Constructing a TrackPresetTree creates the preset root inside its own temporary folder and
 * points the application's Documents path there until the tree is destroyed. Scenarios then fill
 * the tree with addFile or addStandardPresets. addUnlistableFolder queues undo actions, and the
 * destructor runs them in reverse before the temporary folder deletes itself. SessionFacade passes
 * each create, delete and list call to the recording base first, and changes its own track list
 * only when that call succeeds.
 */
#include "TrackPresetTree.h"

#include "core/paths/AppPaths.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <fstream>

namespace fs = std::filesystem;

namespace tandrel::test {

// Creating the root up front lets scanners find an empty tree. The override sends every AppPaths
// lookup of Documents into the temporary folder. The destructor calls clearOverrides rather than
// restoring an earlier value.
TrackPresetTree::TrackPresetTree()
{
    fs::create_directories(root());
    AppPaths::setOverrides({.documents = documents().string()});
}

TrackPresetTree::~TrackPresetTree()
{
    // Undone newest first, so the temporary folder can be removed.
    for (auto undo = m_undo.rbegin(); undo != m_undo.rend(); ++undo)
        (*undo)();
    AppPaths::clearOverrides();
}

fs::path TrackPresetTree::documents() const
{
    // The Documents folder itself is not made here; the constructor's create_directories on root
    // makes it along the way.
    return fs::path(m_dir.path().toStdString()) / "Documents";
}

fs::path TrackPresetTree::root() const
{
    return documents() / "Pro Tools" / "Track Presets" / "Tandrel";
}

void TrackPresetTree::addFile(const std::string& relativePath, const std::string& content)
{
    const auto file = root() / relativePath;
    fs::create_directories(file.parent_path());
    // Binary mode writes the content byte for byte, with no newline translation, and truncates any
    // existing file.
    std::ofstream(file, std::ios::binary) << content;
}

void TrackPresetTree::addStandardPresets()
{
    // With a subtype; effect files in other letter cases than effects.json names them.
    addFile("Vocals/Female Vocal/soft/Tracking/Warmer/Female Vocal.ptxp");
    addFile("Vocals/Female Vocal/soft/Tracking/Warmer/effects.json", R"(["Plate Verb", "Slap Delay"])");
    addFile("Vocals/Female Vocal/soft/Tracking/Bright/Female Vocal.ptxp");
    addFile("Vocals/Female Vocal/soft/Tracking/Bright/effects.json", R"(["Plate Verb", "Hall Verb"])");
    addFile("Vocals/Female Vocal/soft/Tracking/effects/plate verb.PTXP");
    addFile("Vocals/Female Vocal/soft/Tracking/effects/Slap Delay.ptxp");
    addFile("Vocals/Female Vocal/soft/Tracking/effects/Hall Verb.ptxp");
    // Without a subtype, mixed letter case everywhere.
    addFile("KEYS/piano/vi/BRIGHT/PIANO.PTXP");
    addFile("KEYS/piano/vi/BRIGHT/Effects.JSON", R"(["Room"])");
    addFile("KEYS/piano/vi/EFFECTS/room.ptxp");
    // A preset without effects.
    addFile("Keys/Organ/VI/Dirty/Organ.ptxp");
    // effects.json naming a file that is not there.
    addFile("Bass/Synth Bass/VI/Deep/Synth Bass.ptxp");
    // "Missing Fx" has no file under Bass/Synth Bass/VI/effects, while "Chorus" does.
    addFile("Bass/Synth Bass/VI/Deep/effects.json", R"(["Missing Fx", "Chorus"])");
    addFile("Bass/Synth Bass/VI/effects/Chorus.ptxp");
    // effects.json that is not JSON, and one holding a non-text.
    addFile("Drums/Kit/Tracking/Punchy/Kit.ptxp");
    // The list is cut off after its first item, so parsing it fails.
    addFile("Drums/Kit/Tracking/Punchy/effects.json", "[\"Comp\",");
    addFile("Drums/Kit/Tracking/effects/Comp.ptxp");
    addFile("Drums/Kit/Tracking/Dry/Kit.ptxp");
    // The second entry is a number, not a string.
    addFile("Drums/Kit/Tracking/Dry/effects.json", R"(["Comp", 3])");
    // A sound whose name ends another sound's folder name.
    addFile("Vox/Female Vocal/Tracking/Warm/Vocal.ptxp");
}

fs::path TrackPresetTree::addUnlistableFolder(const std::string& relativePath, Unlistable how)
{
    const auto top = root() / relativePath;
    // The preset is written first because no file can be created below a folder once its mode is
    // 000. The undo gives the owner full rights back so the temporary folder can delete it.
    if (how == Unlistable::permissionDenied) {
        addFile(relativePath + "/hidden/Hidden.ptxp");
        fs::permissions(top, fs::perms::none);
        m_undo.emplace_back([top] { fs::permissions(top, fs::perms::owner_all); });
        return top;
    }

    // Folders of 100 characters until the path nearly reaches the limit; only the last one,
    // made relative to its parent, lies beyond it.
    auto parent = top;
    // Each step adds 101 characters (a separator and 100 'd's) while the result stays below
    // PATH_MAX - 100. The parent ends between PATH_MAX - 201 and PATH_MAX - 101 characters long,
    // so it can still be made by its full path.
    while (parent.string().size() + 101 < PATH_MAX - 100)
        parent /= std::string(100, 'd');
    fs::create_directories(parent);
    // The name is sized so that parent, separator and name together come to PATH_MAX + 51
    // characters, which makes it 151 to 251 characters long. For example, a parent of PATH_MAX -
    // 150 characters gives a name of 200.
    const std::string last(PATH_MAX + 50 - parent.string().size(), 'x');
    // The last folder is made through a descriptor of its parent with a relative name, because its
    // full path is too long to pass to mkdir.
    const int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // On failure the test is marked failed, but the path is still returned so the caller can go
    // on; nothing is queued for undo.
    if (parentFd < 0 || ::mkdirat(parentFd, last.c_str(), 0700) != 0) {
        ADD_FAILURE() << "cannot make a folder below " << parent;
        if (parentFd >= 0)
            ::close(parentFd);
        return parent / last;
    }
    // The descriptor stays open for the tree's life. The deepest folder can only be removed
    // relative to it, and it must be gone before the temporary folder is deleted.
    m_undo.emplace_back([parentFd, last] {
        ::unlinkat(parentFd, last.c_str(), AT_REMOVEDIR);
        ::close(parentFd);
    });
    return parent / last;
}

bool TrackPresetTree::canList(const fs::path& folder)
{
    // Listing counts as possible when opendir succeeds. The handle is closed at once and no
    // entries are read.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    ::closedir(dir);
    return true;
}

bool TrackPresetTree::folderModesStopListing()
{
    QTemporaryDir probe;
    const fs::path folder = probe.path().toStdString();
    // A fresh temporary folder is set to mode 000 and probed. Its rights are restored before
    // QTemporaryDir removes it on return.
    fs::permissions(folder, fs::perms::none);
    const bool stops = !canList(folder);
    fs::permissions(folder, fs::perms::owner_all);
    return stops;
}

Track& SessionFacade::addTrack(std::string name, TrackType type)
{
    Track track;
    // Ids run id-1, id-2, ... from a counter kept per facade, and are not reused after a track is
    // removed.
    track.id = "id-" + std::to_string(m_nextId++);
    track.name = std::move(name);
    track.type = type;
    // The returned reference points into tracks, so a later addTrack may invalidate it.
    return tracks.emplace_back(std::move(track));
}

const Track& SessionFacade::track(const std::string& name) const
{
    const auto found = std::find_if(tracks.begin(), tracks.end(), [&name](const Track& t) { return t.name == name; });
    // When no track matches, a non-fatal failure is recorded and a shared default Track is
    // returned so the test can continue. With duplicate names the first match wins.
    if (found == tracks.end()) {
        ADD_FAILURE() << "no session track " << name;
        static const Track none;
        return none;
    }
    return *found;
}

bool SessionFacade::hasTrack(const std::string& name) const
{
    return std::any_of(tracks.begin(), tracks.end(), [&name](const Track& t) { return t.name == name; });
}

void SessionFacade::renameTrack(const std::string& from, const std::string& to)
{
    // Every track carrying the old name is renamed, not only the first.
    for (auto& t : tracks)
        if (t.name == from)
            t.name = to;
}

void SessionFacade::removeTrackByHand(const std::string& name)
{
    // Removes every track of that name straight from the list, without calling the recording base.
    std::erase_if(tracks, [&name](const Track& t) { return t.name == name; });
}

QCoro::Task<CommandResult<std::vector<Track>>> SessionFacade::getTracks(ProgressCallback onProgress)
{
    // The base answer comes first, so a scripted failure is returned unchanged and the session
    // list is not read.
    auto answer = co_await RecordingDAWFacade::getTracks(std::move(onProgress));
    if (!answer.isSuccess())
        co_return answer;
    // On success the base's own track list is replaced by a copy of this session's tracks.
    co_return CommandResult<std::vector<Track>>::success(tracks);
}

QCoro::Task<CommandResult<void>> SessionFacade::createTrack(std::string trackName, TrackType trackType,
                                                            TrackFormat format, Timebase timebase,
                                                            ProgressCallback onProgress)
{
    // The base receives the requested name; only the session copy gets a numbered suffix.
    auto answer = co_await RecordingDAWFacade::createTrack(trackName, trackType, format, timebase, std::move(onProgress));
    if (!answer.isSuccess())
        co_return answer;
    // As the DAW does: a name already taken becomes "Name (2)", "Name (3)", ...
    auto name = trackName;
    // With "Lead" and "Lead (2)" present, a new "Lead" becomes "Lead (3)"; a free name is kept as
    // given.
    for (int n = 2; hasTrack(name); ++n)
        name = trackName + " (" + std::to_string(n) + ")";
    addTrack(std::move(name), trackType);
    co_return answer;
}

QCoro::Task<CommandResult<void>> SessionFacade::deleteTracks(std::string trackName, ProgressCallback onProgress)
{
    auto answer = co_await RecordingDAWFacade::deleteTracks(trackName, std::move(onProgress));
    // Only a successful delete changes the session, and it removes every track of that name.
    if (answer.isSuccess())
        removeTrackByHand(trackName);
    co_return answer;
}

std::vector<std::string> SessionFacade::deletedNames() const
{
    std::vector<std::string> names;
    // Recorded calls are read in order; at throws if a deleteTracks record has no trackName.
    for (const auto& call : calls())
        if (call.operation == "deleteTracks")
            names.push_back(call.arguments.at("trackName").get<std::string>());
    return names;
}

// Input order is kept, so comparisons also check order.
std::vector<std::string> namesOf(const std::vector<Track>& tracks)
{
    std::vector<std::string> names;
    for (const auto& track : tracks)
        names.push_back(track.name);
    return names;
}

} // namespace tandrel::test
