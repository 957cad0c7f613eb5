/*
 * Exercises PresetInstaller end to end against a temporary Documents folder. The runs show three
 * policies. Track presets are replaced as a whole set, only when the installed version file is
 * missing, unreadable or different. Plug-in settings are written only where no file exists yet.
 * Session templates are rewritten on every run. Once the target folders exist, each step logs on
 * its own and a failure in one does not stop the others, but the overall result is false.
 * Parameterized suites cover the policies, the version decision and unusable Documents paths.
 */
#include "PresetInstallerFixture.h"

using namespace tandrel;
using namespace tandrel::test;
namespace fs = std::filesystem;

TEST_F(PresetInstallerTest, FirstStartCreatesTheFoldersAndInstallsEverything)
{
    // With no installed version the track set is copied, and the emptying is logged even though
    // the folder was new. Logs come in the order track, plug-in, template.
    EXPECT_TRUE(install(presetPackage("1")));

    EXPECT_EQ(filesBelow(folders_.trackPresets), trackSet("1"));
    EXPECT_EQ(filesBelow(folders_.pluginSettings), pluginSet("1"));
    EXPECT_EQ(filesBelow(folders_.sessionTemplates), templateSet("1"));
    EXPECT_FALSE(stagingLeft());
    EXPECT_EQ(logs_, (std::vector<LogLine>{
                         infoLine(" Copy Presets: Deleted all existing track presets"),
                         infoLine(" Copy Presets: Track presets copied to: " + track()),
                         infoLine("✅ Copy Presets: Plugin presets copied to: " + plugins()),
                         infoLine("✅ Copy Presets: Session templates copied to: " + templates()),
                     }));
}

TEST_F(PresetInstallerTest, SecondStartWithTheSameVersionOnlyRewritesTemplates)
{
    ASSERT_TRUE(install(presetPackage("1")));
    writeTextFile(folders_.trackPresets / corePreset, "edited by the user");
    writeTextFile(folders_.pluginSettings / "D-Verb/Tandrel Room.tfx", "the user's own setting");
    writeTextFile(folders_.pluginSettings / "D-Verb/Mine.tfx", "another own setting");
    writeTextFile(folders_.sessionTemplates / "Tandrel Vocal Session.ptxt", "edited template");

    // Every plug-in setting exists, so none is written; an installed set is not a failure.
    EXPECT_TRUE(install(presetPackage("1")));

    // The user's edit to the track preset survives because the version did not change.
    auto expectedTrack = trackSet("1");
    expectedTrack[corePreset] = "edited by the user";
    EXPECT_EQ(filesBelow(folders_.trackPresets), expectedTrack);
    // The existing plug-in setting keeps the user's content, and the user's extra file is left
    // alone.
    auto expectedPlugins = pluginSet("1");
    expectedPlugins["D-Verb/Tandrel Room.tfx"] = "the user's own setting";
    expectedPlugins["D-Verb/Mine.tfx"] = "another own setting";
    EXPECT_EQ(filesBelow(folders_.pluginSettings), expectedPlugins);
    // The edited template is overwritten with the shipped content.
    EXPECT_EQ(filesBelow(folders_.sessionTemplates), templateSet("1"));
    EXPECT_EQ(logs_, (std::vector<LogLine>{
                         infoLine(" Copy Presets: No track preset updates needed"),
                         infoLine("✅ Copy Presets: Plugin presets already installed in: " + plugins()),
                         infoLine("✅ Copy Presets: Session templates copied to: " + templates()),
                     }));
}

// Each policy, run twice: an installed file the user changed is kept or replaced.
struct PolicyCase {
    const char* name;
    std::string installedFile; // below Documents/Pro Tools
    bool newVersion;           // the second run ships another version of everything
    std::string afterSecondRun;
};

// Names the case in gtest output instead of dumping its fields.
void PrintTo(const PolicyCase& c, std::ostream* out)
{
    *out << c.name;
}

class PresetPolicyTest : public PresetInstallerTest, public ::testing::WithParamInterface<PolicyCase> {};

TEST_P(PresetPolicyTest, SecondRunKeepsOrReplacesAnEditedFile)
{
    const auto& c = GetParam();
    const auto file = documents_ / "Pro Tools" / c.installedFile;
    ASSERT_TRUE(install(presetPackage("1")));
    writeTextFile(file, "edited");

    // The result is ignored; only the file content after the second run matters.
    install(presetPackage(c.newVersion ? "2" : "1"));

    EXPECT_EQ(readTextFile(file), c.afterSecondRun);
}

// Plug-in settings keep the edit even under a new version, and templates are rewritten under both.
// The track preset is replaced only by a new version.
INSTANTIATE_TEST_SUITE_P(
    Policies, PresetPolicyTest,
    ::testing::Values(
        PolicyCase{"TrackPresetSameVersion", "Track Presets/Tandrel/" + corePreset, false, "edited"},
        PolicyCase{"TrackPresetNewVersion", "Track Presets/Tandrel/" + corePreset, true, "core 2"},
        PolicyCase{"PluginSettingSameVersion", "Plug-In Settings/EQ3 7-Band/Tandrel Air.tfx", false, "edited"},
        PolicyCase{"PluginSettingNewVersion", "Plug-In Settings/EQ3 7-Band/Tandrel Air.tfx", true, "edited"},
        PolicyCase{"TemplateSameVersion", "Session Templates/Tandrel/Tandrel Vocal Session.ptxt", false,
                   "vocal session 1"},
        PolicyCase{"TemplateNewVersion", "Session Templates/Tandrel/Band/Tandrel Band Session.ptxt", true,
                   "band session 2"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(PresetInstallerTest, NewVersionEmptiesTheTrackPresetFolderAndRefillsIt)
{
    ASSERT_TRUE(install(presetPackage("1")));
    writeTextFile(folders_.trackPresets / "Old Sound/Tracking/warm/Old Sound.ptxp", "gone in version 2");
    writeTextFile(folders_.trackPresets / "notes.txt", "the user's note");
    fs::create_directories(base_ / "elsewhere");
    // The link points outside the preset folder, so emptying must neither remove it nor follow it
    // into elsewhere.
    fs::create_directory_symlink(base_ / "elsewhere", folders_.trackPresets / "Linked");
    auto next = presetPackage("2");
    next->add(trackPrefix + "Keys/Electric Piano/VI/lush/Electric Piano.ptxp", "piano 2");

    install(next);

    auto expected = trackSet("2");
    expected["Keys/Electric Piano/VI/lush/Electric Piano.ptxp"] = "piano 2";
    // notes.txt and the old sound are gone: a new version removes every file below the folder,
    // user files included, before the new set arrives.
    EXPECT_EQ(filesBelow(folders_.trackPresets), expected);
    // Entries that are neither files nor folders are left where they are.
    EXPECT_TRUE(fs::is_symlink(folders_.trackPresets / "Linked"));
    EXPECT_TRUE(fs::is_directory(base_ / "elsewhere"));
    EXPECT_FALSE(stagingLeft());
    // Only the first three log lines are checked, and the version message comes before the
    // emptying.
    EXPECT_EQ(std::vector<LogLine>(logs_.begin(), logs_.begin() + 3),
              (std::vector<LogLine>{
                  infoLine(" Copy Presets: New version protools presets available: 2"),
                  infoLine(" Copy Presets: Deleted all existing track presets"),
                  infoLine(" Copy Presets: Track presets copied to: " + track()),
              }));
}

TEST_F(PresetInstallerTest, VersionFileThatIsNotJsonMakesTheTrackPresetsRecopy)
{
    ASSERT_TRUE(install(presetPackage("1")));
    writeTextFile(folders_.trackPresets / corePreset, "edited");
    // An unreadable version file counts as out of date, so the edited preset is replaced with the
    // shipped one.
    writeTextFile(folders_.trackPresets / "preset_config.json", "{not json");

    install(presetPackage("1"));

    EXPECT_EQ(filesBelow(folders_.trackPresets), trackSet("1"));
    EXPECT_TRUE(loggedErrorStartingWith(" Copy Presets: Error checking preset versions: "));
    EXPECT_TRUE(logged(infoLine(" Copy Presets: Track presets copied to: " + track())));
}

struct VersionCase {
    const char* name;
    std::optional<std::string> installed; // the installed version file, when there is one
    std::optional<std::string> shipped;   // the shipped version file, when the asset loads
    bool expected;
    std::optional<LogLine> log;
};

void PrintTo(const VersionCase& c, std::ostream* out)
{
    *out << c.name;
}

class PresetVersionTest : public PresetInstallerTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(PresetVersionTest, DecidesWhetherToRecopy)
{
    const auto& c = GetParam();
    const std::string key = trackPrefix + "preset_config.json";
    auto bundle = std::make_shared<MemoryAssetBundle>();
    if (c.shipped)
        bundle->add(key, *c.shipped);
    if (c.installed)
        writeTextFile(folders_.trackPresets / "preset_config.json", *c.installed);

    auto presets = installer(bundle);
    // The decision is checked directly, with the installed folder and the version asset key, and
    // no files are copied.
    EXPECT_EQ(run(presets._presetsShouldBeUpdated(track(), key)), c.expected);

    if (!c.log) {
        EXPECT_TRUE(logs_.empty());
    } else if (c.log->level == LogLevel::error) {
        ASSERT_EQ(logs_.size(), 1u);
        EXPECT_EQ(logs_[0].level, LogLevel::error);
        EXPECT_TRUE(logs_[0].message.starts_with(c.log->message)) << logs_[0].message;
    } else {
        EXPECT_EQ(logs_, std::vector<LogLine>{*c.log});
    }
}

// Versions are compared as JSON values, so "3" and 3 differ. Two files without a version field
// agree, and a shipped file without one reports null. A missing installed file means a recopy
// without a log. Unparsable or non-object files and a missing asset are errors that also mean a
// recopy.
INSTANTIATE_TEST_SUITE_P(
    Versions, PresetVersionTest,
    ::testing::Values(
        VersionCase{"NothingInstalled", std::nullopt, R"({"version":"1"})", true, std::nullopt},
        VersionCase{"SameVersion", R"({"version":"1"})", R"({"version":"1"})", false, std::nullopt},
        VersionCase{"OtherVersion", R"({"version":"1"})", R"({"version":"1.1"})", true,
                    infoLine(" Copy Presets: New version protools presets available: 1.1")},
        VersionCase{"NumberVersion", R"({"version":2})", R"({"version":3})", true,
                    infoLine(" Copy Presets: New version protools presets available: 3")},
        VersionCase{"TextAndNumberDiffer", R"({"version":"3"})", R"({"version":3})", true,
                    infoLine(" Copy Presets: New version protools presets available: 3")},
        VersionCase{"NeitherHasAVersion", R"({})", R"({"other":1})", false, std::nullopt},
        VersionCase{"ShippedHasNoVersion", R"({"version":"1"})", R"({})", true,
                    infoLine(" Copy Presets: New version protools presets available: null")},
        VersionCase{"InstalledNotJson", "{broken", R"({"version":"1"})", true,
                    errorLine(" Copy Presets: Error checking preset versions: ")},
        VersionCase{"InstalledNotAnObject", R"(["1"])", R"({"version":"1"})", true,
                    errorLine(" Copy Presets: Error checking preset versions: ")},
        VersionCase{"ShippedNotAnObject", R"({"version":"1"})", R"("1")", true,
                    errorLine(" Copy Presets: Error checking preset versions: ")},
        VersionCase{"ShippedMissing", R"({"version":"1"})", std::nullopt, true,
                    errorLine(" Copy Presets: Error checking preset versions: Unable to load asset: ")}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(PresetInstallerTest, TrackPresetThatCannotBeLoadedKeepsTheInstalledSet)
{
    ASSERT_TRUE(install(presetPackage("1")));
    auto broken = presetPackage("2");
    // The effects list fails to load, so version 2 cannot be installed in full.
    broken->failOnLoad(trackPrefix + effectsList);

    EXPECT_FALSE(install(broken));

    // The old set stays whole, with its own version, so the next start tries again.
    EXPECT_EQ(filesBelow(folders_.trackPresets), trackSet("1"));
    EXPECT_FALSE(stagingLeft());
    EXPECT_TRUE(logged(errorLine(" Copy Presets: Failed to copy " + trackPrefix + effectsList
                             + ": Unable to load asset: " + trackPrefix + effectsList)));
    // No emptying is logged, since the old set was not touched.
    EXPECT_FALSE(logged(infoLine(" Copy Presets: Deleted all existing track presets")));

    // The same version 2 installs on the next run because the kept version file still reads 1.
    install(presetPackage("2"));
    EXPECT_EQ(filesBelow(folders_.trackPresets), trackSet("2"));
}

TEST_F(PresetInstallerTest, FirstStartWithABrokenTrackPresetLeavesNoVersionFile)
{
    auto broken = presetPackage("1");
    broken->failOnLoad(trackPrefix + effectPreset);

    EXPECT_FALSE(install(broken));

    // A failed first install leaves the track folder empty, with no version file, so the next run
    // tries again. The result is false even though plug-ins and templates succeed.
    EXPECT_TRUE(filesBelow(folders_.trackPresets).empty());
    EXPECT_FALSE(stagingLeft());
    // The other policies still ran.
    EXPECT_EQ(filesBelow(folders_.pluginSettings), pluginSet("1"));
    EXPECT_EQ(filesBelow(folders_.sessionTemplates), templateSet("1"));
}

TEST_F(PresetInstallerTest, FailureWhileSwappingInLeavesNoVersionFile)
{
    ASSERT_TRUE(install(presetPackage("1")));
    // A link where the new set needs a folder: left alone by the emptying, it blocks the move.
    // Its name sorts after the version file's, which must still not be moved in first.
    auto next = presetPackage("2");
    next->add(trackPrefix + "synths/Synth Pad/VI/lush/Synth Pad.ptxp", "pad 2");
    fs::create_directories(base_ / "elsewhere");
    fs::create_directory_symlink(base_ / "elsewhere", folders_.trackPresets / "synths");

    // The link blocks the move of the synths folder, so the run fails.
    EXPECT_FALSE(install(next));

    EXPECT_FALSE(fs::exists(folders_.trackPresets / "preset_config.json"));
    EXPECT_FALSE(stagingLeft());
    // Nothing was moved through the link into the folder it points at.
    EXPECT_TRUE(fs::is_empty(base_ / "elsewhere"));
    EXPECT_TRUE(loggedErrorStartingWith(" Copy Presets: Failed to move "));

    // Without a version file the next start installs the set again.
    fs::remove(folders_.trackPresets / "synths");
    install(next);
    auto expected = trackSet("2");
    expected["synths/Synth Pad/VI/lush/Synth Pad.ptxp"] = "pad 2";
    EXPECT_EQ(filesBelow(folders_.trackPresets), expected);
}

TEST_F(PresetInstallerTest, FilesThatCannotBeWrittenAreSkippedForPluginsAndTemplates)
{
    // A folder where a template file belongs, a file where a plug-in folder belongs.
    fs::create_directories(folders_.sessionTemplates / "Tandrel Vocal Session.ptxt");
    writeTextFile(folders_.pluginSettings / "D-Verb", "not a folder");

    // Skipped files are logged as errors, but the run still succeeds because each step wrote at
    // least one file.
    EXPECT_TRUE(install(presetPackage("1")));

    EXPECT_EQ(filesBelow(folders_.sessionTemplates), (std::map<std::string, std::string>{
                                                         {"Band/Tandrel Band Session.ptxt", "band session 1"}}));
    EXPECT_EQ(readTextFile(folders_.pluginSettings / "EQ3 7-Band/Tandrel Air.tfx"), "air 1");
    // The file standing where a folder belongs is left as it was.
    EXPECT_EQ(readTextFile(folders_.pluginSettings / "D-Verb"), "not a folder");
    EXPECT_TRUE(loggedErrorStartingWith("⚠️ Copy session template: Failed to copy session template " + templatePrefix
                                        + "Tandrel Vocal Session.ptxt: "));
    EXPECT_TRUE(loggedErrorStartingWith("⚠️ Copy Presets: Failed to copy plugin preset " + pluginPrefix
                                        + "D-Verb/Tandrel Room.tfx: "));
}

TEST_F(PresetInstallerTest, NothingToWriteFailsThePluginAndTemplateSteps)
{
    auto trackOnly = std::make_shared<MemoryAssetBundle>();
    trackOnly->add(trackPrefix + "preset_config.json", versionFile("1"));

    // The plug-in and template steps have no assets, so they fail; the track step still installs
    // the lone version file.
    EXPECT_FALSE(install(trackOnly));

    EXPECT_EQ(filesBelow(folders_.trackPresets), (std::map<std::string, std::string>{
                                                     {"preset_config.json", versionFile("1")}}));
    EXPECT_TRUE(logged(errorLine("⚠️ Copy Presets: Failed to copy any plugin presets")));
    EXPECT_TRUE(logged(errorLine("⚠️ Copy Presets: Failed to copy any session templates")));
}

TEST_F(PresetInstallerTest, UnreadableManifestFailsEveryStepButStopsNothing)
{
    auto broken = std::make_shared<MemoryAssetBundle>();
    broken->failManifest();

    EXPECT_FALSE(install(broken));

    // The target folders are made before the manifest is read, and the failed track step leaves no
    // staging folder.
    EXPECT_TRUE(fs::is_directory(folders_.trackPresets));
    EXPECT_FALSE(stagingLeft());
    EXPECT_EQ(logs_, (std::vector<LogLine>{
                         errorLine(" Copy Presets: Failed to install track presets: Unable to load the asset manifest"),
                         errorLine(" Copy Presets: Failed to install plugin presets: Unable to load the asset manifest"),
                         errorLine(" Copy Presets: Failed to install session templates: Unable to load the asset manifest"),
                     }));
}

TEST_F(PresetInstallerTest, TargetFoldersThatCannotBeCreatedStopBeforeCopying)
{
    // A file named Pro Tools stops the target folders from being made.
    writeTextFile(documents_ / "Pro Tools", "a file in the way");

    EXPECT_FALSE(install(presetPackage("1")));

    // The folder failure is the only log line, because no step runs after it.
    ASSERT_EQ(logs_.size(), 1u);
    EXPECT_TRUE(logs_[0].message.starts_with(" Copy Presets: Failed to create target directories: "))
        << logs_[0].message;
}

struct MissingDocumentsCase {
    const char* name;
    std::string documents;
    std::string message;
};

void PrintTo(const MissingDocumentsCase& c, std::ostream* out)
{
    *out << c.name;
}

class MissingDocumentsTest : public PresetInstallerTest, public ::testing::WithParamInterface<MissingDocumentsCase> {};

TEST_P(MissingDocumentsTest, FailsWithoutTouchingTheWorkingDirectory)
{
    const auto& c = GetParam();
    const auto previous = fs::current_path();
    // The working directory is moved to the empty base folder, so any use of a relative Documents
    // path would leave something there.
    fs::current_path(base_);
    AppPaths::setOverrides({.documents = c.documents});

    const bool result = install(presetPackage("1"));
    // Restored right after the run so the checks below and later tests use the former directory.
    fs::current_path(previous);

    EXPECT_FALSE(result);
    EXPECT_EQ(logs_, std::vector<LogLine>{errorLine(c.message)});
    // Nothing was created relative to the working directory.
    EXPECT_EQ(std::distance(fs::directory_iterator(base_), fs::directory_iterator()), 0);
}

// Both an empty and a relative Documents path are refused before any folder is made.
INSTANTIATE_TEST_SUITE_P(
    Documents, MissingDocumentsTest,
    ::testing::Values(
        MissingDocumentsCase{"Empty", "",
                             " Copy Presets: Failed to find the Documents folder: The Documents folder is not available"},
        MissingDocumentsCase{"Relative", "Documents",
                             " Copy Presets: Failed to find the Documents folder: The Documents folder is not an "
                             "absolute path: Documents"}),
    [](const auto& p) { return std::string(p.param.name); });
