/*
 * Feeds the installer one asset whose key would land outside its target Pro Tools folder and
 * expects a refusal. The key escapes through "..", an absolute path, or a link planted in the
 * folder beforehand. After the install, the outside file must neither appear nor change, an error
 * line naming the key must be logged, and no staging may be left. Track presets must install all
 * or nothing. A last test checks that a link whose target stays inside the folder is still
 * followed.
 */
#include "PresetInstallerFixture.h"

#include <functional>

using namespace tandrel;
using namespace tandrel::test;
namespace fs = std::filesystem;

namespace {

// An asset whose target would lie outside its Pro Tools folder. `setUp` prepares the folders
// (links planted by someone else); `outside` is the file that must not appear or change,
// relative to the test's base folder.
struct EscapeCase {
    const char* name;
    std::string key;
    // Runs after the three target folders exist, so it can plant links inside them; cases that
    // need no links pass `nothing`.
    std::function<void(const fs::path& base, const PresetFolders& folders)> setUp;
    std::string outside;
    std::string logStart;
};

// Lets googletest show a failing case by its name rather than as raw bytes.
void PrintTo(const EscapeCase& c, std::ostream* out)
{
    *out << c.name;
}

void nothing(const fs::path&, const PresetFolders&) {}

class PresetPathEscapeTest : public PresetInstallerTest, public ::testing::WithParamInterface<EscapeCase> {};

} // namespace

TEST_P(PresetPathEscapeTest, IsRefusedAndLogged)
{
    const auto& c = GetParam();
    for (const auto& folder : {folders_.trackPresets, folders_.pluginSettings, folders_.sessionTemplates})
        fs::create_directories(folder);
    c.setUp(base_, folders_);
    // For an absolute entry such as "/escape.ptxp", operator/ discards base_ and the test checks
    // that root path itself.
    const auto outside = base_ / c.outside;
    // Recorded before installing so both failures are caught: a new file appearing, or an existing
    // one such as precious.txt losing its content.
    const bool outsideExisted = fs::exists(outside);
    const auto outsideBefore = outsideExisted ? readTextFile(outside) : std::string();
    auto bundle = presetPackage("1");
    bundle->add(c.key, "escaped");

    install(bundle);

    EXPECT_EQ(fs::exists(outside), outsideExisted);
    if (outsideExisted) {
        EXPECT_EQ(readTextFile(outside), outsideBefore);
    }
    // For PluginWithDotDot the expected start is "⚠️ Copy Presets: Failed to copy plugin preset "
    // followed by pluginPrefix, "EQ/../../escape.tfx" and ": Path leaves its folder: ".
    EXPECT_TRUE(loggedErrorStartingWith(c.logStart + c.key + ": Path leaves its folder: "));
    EXPECT_FALSE(stagingLeft());
    if (c.key.starts_with(trackPrefix)) {
        // A track preset set with a refused asset is not installed at all.
        EXPECT_TRUE(filesBelow(folders_.trackPresets).empty());
    } else {
        // A refused plugin or template asset must not stop the package's track preset set "1" from
        // installing.
        EXPECT_EQ(filesBelow(folders_.trackPresets), trackSet("1"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Escapes, PresetPathEscapeTest,
    ::testing::Values(
        EscapeCase{"TrackPresetWithDotDot", trackPrefix + "../escape.ptxp", nothing,
                   "Documents/Pro Tools/Track Presets/escape.ptxp", " Copy Presets: Failed to copy "},
        EscapeCase{"TrackPresetAbsolute", trackPrefix + "/escape.ptxp", nothing, "/escape.ptxp",
                   " Copy Presets: Failed to copy "},
        EscapeCase{"PluginWithDotDot", pluginPrefix + "EQ/../../escape.tfx", nothing,
                   "Documents/Pro Tools/escape.tfx", "⚠️ Copy Presets: Failed to copy plugin preset "},
        EscapeCase{"PluginThroughLinkedFolder", pluginPrefix + "Linked/escape.tfx",
                   [](const fs::path& base, const PresetFolders& folders) {
                       fs::create_directories(base / "outside");
                       // The key is lexically inside the folder, but the directory link sends it
                       // to base/outside.
                       fs::create_directory_symlink(base / "outside", folders.pluginSettings / "Linked");
                   },
                   "outside/escape.tfx", "⚠️ Copy Presets: Failed to copy plugin preset "},
        EscapeCase{"PluginThroughDanglingLink", pluginPrefix + "dangling.tfx",
                   [](const fs::path& base, const PresetFolders& folders) {
                       // The link's target does not exist yet, so writing through it would create
                       // escape.tfx in the base folder.
                       fs::create_symlink(base / "escape.tfx", folders.pluginSettings / "dangling.tfx");
                   },
                   "escape.tfx", "⚠️ Copy Presets: Failed to copy plugin preset "},
        EscapeCase{"TemplateWithDotDot", templatePrefix + "../../Track Presets/Tandrel/escape.ptxt", nothing,
                   "Documents/Pro Tools/Track Presets/Tandrel/escape.ptxt",
                   "⚠️ Copy session template: Failed to copy session template "},
        EscapeCase{"TemplateThroughLinkedFile", templatePrefix + "linked.ptxt",
                   [](const fs::path& base, const PresetFolders& folders) {
                       writeTextFile(base / "precious.txt", "precious");
                       // Writing through this link would overwrite precious.txt, which must keep
                       // its content "precious".
                       fs::create_symlink(base / "precious.txt", folders.sessionTemplates / "linked.ptxt");
                   },
                   "precious.txt", "⚠️ Copy session template: Failed to copy session template "}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(PresetInstallerTest, LinksThatStayInsideTheFolderAreFollowed)
{
    fs::create_directories(folders_.pluginSettings / "Real");
    // Alias resolves to Real, still inside the plugin settings folder, so the asset must be
    // written into Real and the install must succeed.
    fs::create_directory_symlink(folders_.pluginSettings / "Real", folders_.pluginSettings / "Alias");
    auto bundle = presetPackage("1");
    bundle->add(pluginPrefix + "Alias/inside.tfx", "inside");

    EXPECT_TRUE(install(bundle));

    EXPECT_EQ(readTextFile(folders_.pluginSettings / "Real/inside.tfx"), "inside");
}
