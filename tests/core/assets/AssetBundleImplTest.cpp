/*
 * Checks the asset bundle against a temporary tree. Each fixture writes a manifest whose two
 * mounts map key prefixes to folders below the root. A fresh bundle is built per call, so each
 * test sees the files as they are on disk at that moment. The tests cover which files become keys
 * and in what order, loading bytes and UTF-8 text, the text cache, refused keys, manifest errors,
 * bad roots and the tree shipped beside the test binary.
 */
#include "core/assets/AssetBundleImpl.h"
#include "core/errors/AppError.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

using namespace tandrel;
namespace fs = std::filesystem;

namespace {

// Creates any missing parent folders first, then truncates so a rewrite fully replaces earlier
// content; binary mode keeps bytes such as NUL unchanged.
void writeFile(const fs::path& file, const std::string& content)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
}

// The b mount is listed first. The keys test expects keys grouped in this manifest order, not
// sorted across mounts. The a mount points at a nested folder, so other files in its parent stay
// unpublished.
const char* const twoMounts = R"({"mounts": [
    {"keyPrefix": "packages/b/", "folder": "second"},
    {"keyPrefix": "packages/a/assets/", "folder": "first/inner"}
]})";

class AssetBundleImplTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp_.isValid());
        // The root sits one level below the temporary folder so tests can put files in base_ that
        // lie outside the asset tree yet are reachable through links or ../ keys.
        base_ = fs::path(temp_.path().toStdString());
        root_ = base_ / "assets";
        writeFile(root_ / "AssetManifest.json", twoMounts);
    }

    // Built anew on each call, so a manifest rewritten mid-test is read by the next bundle.
    AssetBundleImpl bundle() const { return AssetBundleImpl(root_.string()); }

    QTemporaryDir temp_;
    fs::path base_;
    fs::path root_;
};

} // namespace

TEST_F(AssetBundleImplTest, KeysFollowTheManifestAndSkipHiddenFilesAndLinks)
{
    writeFile(root_ / "second/z.txt", "z");
    writeFile(root_ / "second/A/b.txt", "b");
    // Dot files, and anything under a dot folder, are expected to be left out.
    writeFile(root_ / "second/.DS_Store", "junk");
    writeFile(root_ / "second/.hidden/c.txt", "hidden");
    writeFile(root_ / "first/inner/Mixed Case/x y.ptxp", "x");
    writeFile(root_ / "first/outside-the-mount.txt", "not mounted");
    writeFile(base_ / "elsewhere.txt", "elsewhere");
    // Both a file link and a folder link point outside the root; neither may contribute keys.
    fs::create_symlink(base_ / "elsewhere.txt", root_ / "second/link.txt");
    fs::create_directory_symlink(base_, root_ / "second/linked-folder");

    // Within the b mount the expected order matches a byte-wise sort (A/b.txt before z.txt, since
    // uppercase sorts first). Spaces and mixed case in names pass through unchanged.
    EXPECT_EQ(bundle().keys(), (std::vector<std::string>{
                                   "packages/b/A/b.txt",
                                   "packages/b/z.txt",
                                   "packages/a/assets/Mixed Case/x y.ptxp",
                               }));
}

TEST_F(AssetBundleImplTest, AMountWithoutAFolderPublishesNothing)
{
    writeFile(root_ / "second/z.txt", "z");
    // The a mount's folder first/inner was never created here, so only the b mount yields a key,
    // and the missing folder raises nothing.
    EXPECT_EQ(bundle().keys(), std::vector<std::string>{"packages/b/z.txt"});
}

TEST_F(AssetBundleImplTest, LoadsBytesAndText)
{
    // The length 10 is given explicitly because the content starts with a NUL byte, which would
    // otherwise end the string at zero length.
    const std::string binary("\x00\xff\x01 preset", 10);
    writeFile(root_ / "second/bin.ptxp", binary);
    writeFile(root_ / "first/inner/script.applescript", "tell application \"Pro Tools\" — ✓");

    const auto assets = bundle();
    EXPECT_EQ(assets.loadBytes("packages/b/bin.ptxp"), QByteArray(binary.data(), static_cast<qsizetype>(binary.size())));
    EXPECT_EQ(assets.loadText("packages/a/assets/script.applescript"), "tell application \"Pro Tools\" — ✓");
    // The 0xff byte is not valid UTF-8, so loading it as text must raise even though loading the
    // same key as bytes succeeds.
    EXPECT_THROW(assets.loadText("packages/b/bin.ptxp"), AppError); // not UTF-8
}

TEST_F(AssetBundleImplTest, TextsAreCachedBytesAreNot)
{
    writeFile(root_ / "second/t.txt", "first");
    const auto assets = bundle();
    EXPECT_EQ(assets.loadText("packages/b/t.txt"), "first");
    // Rewriting after the first text load shows that loadText on the same bundle returns the
    // cached value while loadBytes rereads the file.
    writeFile(root_ / "second/t.txt", "second");
    EXPECT_EQ(assets.loadText("packages/b/t.txt"), "first");
    EXPECT_EQ(assets.loadBytes("packages/b/t.txt"), QByteArray("second"));
}

TEST_F(AssetBundleImplTest, RefusesKeysThatAreNotAssets)
{
    writeFile(root_ / "second/ok.txt", "ok");
    writeFile(root_ / "second/.hidden.txt", "hidden");
    // secret.txt is inside the root but outside every mount, so reaching it through ../ must fail
    // even though the path stays within the tree.
    writeFile(root_ / "secret.txt", "secret");
    writeFile(base_ / "elsewhere.txt", "elsewhere");
    fs::create_symlink(base_ / "elsewhere.txt", root_ / "second/link.txt");
    fs::create_directory_symlink(base_, root_ / "second/linked-folder");
    fs::create_directories(root_ / "second/folder");

    const auto assets = bundle();
    for (const std::string key : {
             "packages/b/missing.txt",
             "packages/c/ok.txt",               // no such mount
             "packages/b/../secret.txt",        // leaves the mount
             "packages/b/../../elsewhere.txt",  // leaves the tree
             "packages/b//ok.txt",              // empty part
             "packages/b/./ok.txt",
             "packages/b/.hidden.txt",
             "packages/b/link.txt",             // a link to a file outside
             "packages/b/linked-folder/elsewhere.txt",
             "packages/b/folder",
             "packages/b/",
             "",
         }) {
        // Each key must raise on its own; the streamed key names any one that did not.
        EXPECT_THROW(assets.loadBytes(key), AppError) << key;
    }
    // The same mount still serves an ordinary file, so the failures above are not from a broken
    // bundle.
    EXPECT_EQ(assets.loadBytes("packages/b/ok.txt"), QByteArray("ok"));
}

TEST_F(AssetBundleImplTest, ManifestProblemsRaise)
{
    const std::pair<const char*, std::string> cases[] = {
        {"NotJson", "{mounts"},
        {"NoMounts", "{}"},
        {"FolderLeavesTheTree", R"({"mounts": [{"keyPrefix": "p/", "folder": "../outside"}]})"},
        {"AbsoluteFolder", R"({"mounts": [{"keyPrefix": "p/", "folder": "/etc"}]})"},
        {"PrefixWithoutSlash", R"({"mounts": [{"keyPrefix": "p", "folder": "second"}]})"},
    };
    for (const auto& [name, manifest] : cases) {
        writeFile(root_ / "AssetManifest.json", manifest);
        // Both building the bundle and listing keys are inside the check, so the error may surface
        // from either.
        EXPECT_THROW(bundle().keys(), AppError) << name;
    }
    fs::remove(root_ / "AssetManifest.json");
    // A missing manifest is also an error rather than an empty bundle.
    EXPECT_THROW(bundle().keys(), AppError);
}

TEST(AssetBundleImpl, AnUnknownOrRelativeRootIsAnError)
{
    // Empty and relative roots are refused with StateError once keys are asked for.
    for (const std::string root : {"", "assets", "./assets"})
        EXPECT_THROW(AssetBundleImpl(root).keys(), StateError) << root;
}

TEST(AssetBundleImpl, DefaultRootIsBesideTheProgram)
{
    // The default root is the assets folder next to the running executable, as Qt reports that
    // folder.
    EXPECT_EQ(AssetBundleImpl::defaultRoot(), QCoreApplication::applicationDirPath().toStdString() + "/assets");
}

TEST(AssetBundleImpl, ShippedTreeMountsThePresetAndScriptFolders)
{
    // Reads the real tree placed beside the test binary, so this test depends on the build putting
    // it there.
    const AssetBundleImpl assets(test::binDir() + "/assets");
    const auto keys = assets.keys();
    const std::string versionKey = "packages/preset_assets/assets/protools/track_presets/Tandrel/preset_config.json";
    // One known config file proves the preset mount is populated; the loop then requires every key
    // to sit under one of the two expected prefixes.
    EXPECT_NE(std::find(keys.begin(), keys.end(), versionKey), keys.end());
    for (const auto& key : keys) {
        EXPECT_TRUE(key.starts_with("packages/preset_assets/assets/protools/")
                    || key.starts_with("packages/daw/assets/scripts/protools/mac/"))
            << key;
    }
}
