// The simulator's track model and its files folder, without the transport.

#include "SessionModel.h"
#include "SimFiles.h"
#include "TrackModel.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>

namespace tandrel::dawsim {
namespace {

namespace fs = std::filesystem;

// Builds a track with only its name set; every other field keeps its default.
SimTrack named(const std::string& name)
{
    SimTrack track;
    track.name = name;
    return track;
}

TEST(TrackModel, NamesStayUniqueAndBounded)
{
    TrackModel model;
    // Duplicates get " (n)" suffixes counting from 2.
    EXPECT_EQ(model.addTrack(named("Vocal")).name, "Vocal");
    EXPECT_EQ(model.addTrack(named("Vocal")).name, "Vocal (2)");
    EXPECT_EQ(model.addTrack(named("Vocal")).name, "Vocal (3)");
    // Empty names, 300-character names, renames onto a taken name, and adding past maxTracks all
    // throw SessionError.
    EXPECT_THROW(model.addTrack(named("")), SessionError);
    EXPECT_THROW(model.addTrack(named(std::string(300, 'x'))), SessionError);
    EXPECT_THROW(model.renameTrack("Vocal", "Vocal (2)"), SessionError);
    // Each added track gets a distinct id.
    EXPECT_NE(model.tracks()[0].id, model.tracks()[1].id);

    // Fills the model to maxTracks using repeated "T" names, which get suffixed.
    while (model.tracks().size() < TrackModel::maxTracks)
        model.addTrack(named("T"));
    EXPECT_THROW(model.addTrack(named("One too many")), SessionError);
}

TEST(TrackModel, UndoIsBoundedAndAFailedChangeLeavesNoStep)
{
    TrackModel model;
    // Each undoable call records one step, and the oldest steps drop once maxUndoSteps is reached.
    for (std::size_t i = 0; i < TrackModel::maxUndoSteps + 5; ++i)
        model.undoable([&] { model.addTrack(named("T")); });
    EXPECT_EQ(model.undoDepth(), TrackModel::maxUndoSteps);

    const auto before = model.tracks();
    // The change adds a track and then fails on renaming a missing one; the model must roll back
    // the added track and record no step.
    EXPECT_THROW(model.undoable([&] {
        model.addTrack(named("Half done"));
        model.renameTrack("Nobody", "x");
    }),
                 SessionError);
    EXPECT_EQ(model.tracks(), before);
    EXPECT_EQ(model.undoDepth(), TrackModel::maxUndoSteps);

    // Undo removes the last added track and makes one redo step; redo restores the list exactly.
    model.undo();
    EXPECT_EQ(model.tracks().size(), before.size() - 1);
    EXPECT_EQ(model.redoDepth(), 1u);
    model.redo();
    EXPECT_EQ(model.tracks(), before);
}

TEST(TrackModel, RemovingAFolderFreesItsTracksAndRemovesClips)
{
    TrackModel model;
    SimTrack folder = named("Drums");
    folder.type = "TT_BasicFolder";
    model.addTrack(folder);
    model.addTrack(named("Kick"));
    // Moving a track into the folder sets its parent, and folderName reads that parent back.
    model.moveIntoFolder("Kick", "Drums");
    EXPECT_EQ(model.folderName(*model.findTrack("Kick")), "Drums");
    // A track cannot be moved into itself.
    EXPECT_THROW(model.moveIntoFolder("Kick", "Kick"), SessionError);

    SimClip clip;
    clip.fullName = "Kick_01";
    clip.trackId = model.findTrack("Drums")->id;
    model.addClip(clip);
    model.selectClipsNamed("Kick_01");
    // Removing the folder moves its children to the top level, drops clips on the folder, and
    // clears their selection.
    model.removeTrack("Drums");
    EXPECT_EQ(model.folderName(*model.findTrack("Kick")), "");
    EXPECT_TRUE(model.clips().empty());
    EXPECT_TRUE(model.selectedClipIds().empty());
}

TEST(TrackModel, SavedCopiesLeaveTheHistoryBehind)
{
    TrackModel model;
    model.undoable([&] { model.addTrack(named("Vocal")); });
    SimClip clip;
    clip.fullName = "Vox_01";
    model.addClip(clip);
    model.selectClipsNamed("Vox_01");
    model.copy();
    // withoutHistory copies the tracks but drops the undo history and the clipboard.
    const auto saved = model.withoutHistory();
    EXPECT_EQ(saved.tracks(), model.tracks());
    EXPECT_EQ(saved.undoDepth(), 0u);
    EXPECT_TRUE(saved.clipboard().empty());
    // Reset empties both the tracks and the history.
    model.reset();
    EXPECT_TRUE(model.tracks().empty());
    EXPECT_EQ(model.undoDepth(), 0u);
}

class SimFilesTest : public ::testing::Test {
protected:
    // Each test publishes its own temporary root through the variable, overwriting any earlier
    // value.
    void SetUp() override { ::setenv(SimFiles::rootVariable, root.path().toStdString().c_str(), 1); }
    // Unsetting the variable leaves later tests with no root.
    void TearDown() override { ::unsetenv(SimFiles::rootVariable); }

    QTemporaryDir root;
    QTemporaryDir outside;
};

TEST_F(SimFilesTest, FilesAreWrittenOnlyInsideTheRoot)
{
    const std::string base = root.path().toStdString();
    const auto path = SimFiles::prepareFile(base + "/a/b", "mix.wav");
    SimFiles::writeAudioFile(path, "EMFType_WAV", 48000, "Bit24");
    // Each file holds only a header: 44 bytes for WAV and 54 for AIFF.
    EXPECT_EQ(fs::file_size(path), 44u);
    const auto aiff = SimFiles::prepareFile(base, "mix.aif");
    SimFiles::writeAudioFile(aiff, "EMFType_AIFF", 44100, "Bit16");
    EXPECT_EQ(fs::file_size(aiff), 54u);

    // Refused cases: a folder outside the root, a ".." path back out, a sibling whose name begins
    // with the root's name, a relative folder, and names that are empty, "..", or climb out.
    for (const auto& [folder, name] : std::vector<std::pair<std::string, std::string>>{
             {outside.path().toStdString(), "x.wav"},
             {base + "/../" + fs::path(outside.path().toStdString()).filename().string(), "x.wav"},
             {base + "x", "x.wav"},
             {"relative", "x.wav"},
             {base, "../x.wav"},
             {base, ".."},
             {base, ""},
         }) {
        EXPECT_THROW(SimFiles::prepareFile(folder, name), SessionError) << folder << " " << name;
    }

    // A link inside the root that leads out of it is not followed.
    fs::create_directory_symlink(outside.path().toStdString(), base + "/link");
    EXPECT_THROW(SimFiles::prepareFile(base + "/link", "x.wav"), SessionError);
    EXPECT_THROW(SimFiles::prepareFile(base + "/link/deeper", "x.wav"), SessionError);
    // The outside folder must still be empty, proving that nothing was written through the link.
    EXPECT_TRUE(fs::is_empty(outside.path().toStdString()));
}

TEST_F(SimFilesTest, WithoutARootNothingIsWritten)
{
    ::unsetenv(SimFiles::rootVariable);
    // With the variable unset, root() is empty, and even a folder inside the former root is
    // refused.
    EXPECT_FALSE(SimFiles::root().has_value());
    EXPECT_THROW(SimFiles::prepareFile(root.path().toStdString(), "x.wav"), SessionError);
}

} // namespace
} // namespace tandrel::dawsim
