/*
 * Checks findFilesRecursively, which walks a folder tree, asks a predicate about each regular file
 * path and returns the accepted paths sorted. Tests check that linked files are followed while
 * linked folders are not entered. They also check that a tree large enough for helpers to join
 * comes back whole and in order. Folders below the root that cannot be listed, by permission or by
 * too long a path, are skipped with a logged warning. An absent root, a file as root or an
 * unlistable root throws StateError.
 */
#include "TrackPresetTree.h"

#include "daw/integration/RecursiveFileSearch.h"

#include "core/errors/AppError.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace tandrel {
namespace {

// Relative generic strings use forward slashes, so the expected names are the same on every
// platform.
std::vector<std::string> relativeTo(const fs::path& root, const std::vector<fs::path>& files)
{
    std::vector<std::string> names;
    for (const auto& file : files)
        names.push_back(file.lexically_relative(root).generic_string());
    return names;
}

TEST(TrackPresetFileSearchTest, ListsEveryLevelSortedAndLeavesLinkedFoldersOut)
{
    test::TrackPresetTree tree;
    const auto root = tree.root();
    // 40 files spread over seven folders deep/0 to deep/6, with i % 7 choosing the folder.
    for (int i = 0; i < 40; ++i)
        tree.addFile("deep/" + std::to_string(i % 7) + "/x/" + std::to_string(i) + ".ptxp");
    tree.addFile("b.ptxp");
    tree.addFile("a/skip.txt");
    // A file link to b.ptxp is made in folder "a", and a folder link "loop" points at "deep".
    fs::create_symlink(root / "b.ptxp", root / "a" / "linked.ptxp");
    fs::create_directory_symlink(root / "deep", root / "loop");
    fs::create_directories(root / "empty");

    // Atomic because the predicate may run on helpers at the same time.
    std::atomic<int> asked{0};
    const auto found = findFilesRecursively(root, [&asked](std::string_view path) {
        ++asked;
        return path.ends_with(".ptxp");
    });

    auto names = relativeTo(root, found);
    // 42 = 40 deep files, b.ptxp and the linked file. skip.txt is rejected and nothing is listed
    // under "loop".
    EXPECT_EQ(names.size(), 42u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // "a/linked.ptxp" sorts before "b.ptxp" and "deep/...".
    EXPECT_EQ(names.front(), "a/linked.ptxp");
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const auto& n) { return n.starts_with("loop/"); }), 0);
    EXPECT_EQ(asked.load(), 43); // every regular file once, through links too, none twice
    // Paths start with the root as given.
    EXPECT_EQ(found.front(), root / "a" / "linked.ptxp");
}

// Large enough that the caller does not list it alone: helpers take over part-way, and nothing
// may be lost, doubled or reordered on the way.
TEST(TrackPresetFileSearchTest, ListsALargeTreeWhole)
{
    test::TrackPresetTree tree;
    std::vector<std::string> expected;
    // 12 × 4 × 5 = 240 folders, each holding p.ptxp and effects.json. The predicate sees 480 files
    // and 240 are kept.
    for (int sound = 0; sound < 12; ++sound)
        for (int kind = 0; kind < 4; ++kind)
            for (int adjective = 0; adjective < 5; ++adjective) {
                const auto folder = "s" + std::to_string(sound) + "/k" + std::to_string(kind) + "/a"
                    + std::to_string(adjective) + "/";
                tree.addFile(folder + "p.ptxp");
                tree.addFile(folder + "effects.json", "[]");
                expected.push_back(folder + "p.ptxp");
            }
    // Sorted because the search returns its results sorted.
    std::sort(expected.begin(), expected.end());

    std::atomic<int> asked{0};
    const auto found = findFilesRecursively(tree.root(), [&asked](std::string_view path) {
        ++asked;
        return path.ends_with(".ptxp");
    });

    EXPECT_EQ(relativeTo(tree.root(), found), expected);
    EXPECT_EQ(asked.load(), 2 * 12 * 4 * 5);
}

using Unlistable = test::TrackPresetTree::Unlistable;

struct UnlistableCase {
    const char* name;
    Unlistable how;
};

// Lets gtest print a case by its name.
void PrintTo(const UnlistableCase& c, std::ostream* out)
{
    *out << c.name;
}

class UnlistableFolderTest : public ::testing::TestWithParam<UnlistableCase> {
protected:
    // Makes the folder and skips the test when this process can list it all the same.
    fs::path unlistable(const std::string& relativePath)
    {
        auto folder = tree.addUnlistableFolder(relativePath, GetParam().how);
        if (test::TrackPresetTree::canList(folder))
            ADD_FAILURE() << "still listable: " << folder;
        return folder;
    }
    void SetUp() override
    {
        // The permission case is skipped where folder modes do not stop listing, so only the
        // too-long-path case runs there.
        if (GetParam().how == Unlistable::permissionDenied && !test::TrackPresetTree::folderModesStopListing())
            GTEST_SKIP() << "This process lists folders whatever their mode (it runs as root), so a folder of "
                            "mode 000 cannot be made unlistable here; the too-long-path case still runs.";
    }

    test::TrackPresetTree tree;
};

TEST_P(UnlistableFolderTest, AFolderBelowTheRootIsSkippedWithAWarning)
{
    tree.addFile("a/1.ptxp");
    tree.addFile("m/2.ptxp");
    tree.addFile("z/3.ptxp");
    // "m/locked" lies between "a" and "z", so the walk must carry on past it to reach z/3.ptxp.
    const auto refusing = unlistable("m/locked");
    test::LogCapture log;

    const auto found = findFilesRecursively(tree.root(), [](std::string_view path) { return path.ends_with(".ptxp"); });

    EXPECT_EQ(relativeTo(tree.root(), found), (std::vector<std::string>{"a/1.ptxp", "m/2.ptxp", "z/3.ptxp"}));
    // The warning quotes the refused folder's generic path after "Cannot list ".
    EXPECT_TRUE(log.contains("Skipping a folder that cannot be listed: Cannot list " + refusing.generic_string()))
        << log.text();
}

TEST_P(UnlistableFolderTest, AFolderBelowTheRootOfALargeTreeIsSkippedWithAWarning)
{
    // Folders enough that the helpers take part.
    for (int i = 0; i < 80; ++i)
        tree.addFile("a/" + std::to_string(i) + "/x.ptxp");
    tree.addFile("z/3.ptxp");
    const auto refusing = unlistable("b/locked");
    test::LogCapture log;

    const auto found = findFilesRecursively(tree.root(), [](std::string_view path) { return path.ends_with(".ptxp"); });

    EXPECT_EQ(found.size(), 81u);
    // The last result is still z/3.ptxp, after the skipped "b/locked".
    EXPECT_EQ(found.back(), tree.root() / "z" / "3.ptxp");
    EXPECT_TRUE(log.contains("Skipping a folder that cannot be listed: Cannot list " + refusing.generic_string()))
        << log.text();
}

TEST_P(UnlistableFolderTest, AnUnlistableRootStillRaises)
{
    const auto refusing = unlistable("locked");
    // Unlike a folder below it, an unlistable root throws instead of being skipped.
    EXPECT_THROW(findFilesRecursively(refusing, [](std::string_view) { return true; }), StateError);
}

const UnlistableCase kUnlistableCases[] = {
    {"PermissionDenied", Unlistable::permissionDenied},
    {"PathTooLong", Unlistable::pathTooLong},
};

INSTANTIATE_TEST_SUITE_P(Ways, UnlistableFolderTest, ::testing::ValuesIn(kUnlistableCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrackPresetFileSearchTest, UnlistableRootRaises)
{
    test::TrackPresetTree tree;
    tree.addFile("file.ptxp");
    const auto any = [](std::string_view) { return true; };
    // An absent root and a regular file given as root both throw.
    EXPECT_THROW(findFilesRecursively(tree.root() / "absent", any), StateError);
    EXPECT_THROW(findFilesRecursively(tree.root() / "file.ptxp", any), StateError);
}

} // namespace
} // namespace tandrel
