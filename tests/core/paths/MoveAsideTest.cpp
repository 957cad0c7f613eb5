// Moving a file aside: never over a name that is taken, on every kind of file system, and a
// move that fails says why.

#include "core/paths/MoveAside.h"

#include "FileSystemKinds.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace tandrel::test {
namespace {

// Binary mode writes the text byte for byte; a failure to open is silent and leaves no file.
void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file; a missing file yields an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The inode at `path` itself (a link is not followed), or 0 when nothing is there.
ino_t inodeAt(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

enum class Shape { file, emptyFolder, linkToNowhere };

// An ASSERT here only returns from this helper, so the test goes on and fails later on the inode
// checks.
void make(Shape shape, const std::string& path)
{
    switch (shape) {
    case Shape::file: writeFile(path, "kept"); break;
    case Shape::emptyFolder: ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); break;
    // The relative target "nowhere" is never created, so the link dangles.
    case Shape::linkToNowhere: ASSERT_EQ(::symlink("nowhere", path.c_str()), 0); break;
    }
}

// A plain rename would replace a file, an empty folder or a link there; the first name is taken
// before the move starts, the second while it runs.
TEST(MoveAside, ANameTakenBeforeOrMeanwhileIsNeverReplaced)
{
    struct Case {
        const char* name;
        Shape moved;
        Shape taking;
    };
    // Every combination of the moved shape with the shape that takes the candidate names.
    const std::vector<Case> cases = {
        {"a file, names taken by files", Shape::file, Shape::file},
        {"a file, names taken by empty folders", Shape::file, Shape::emptyFolder},
        {"a file, names taken by links to nowhere", Shape::file, Shape::linkToNowhere},
        {"a folder, names taken by files", Shape::emptyFolder, Shape::file},
        {"a folder, names taken by empty folders", Shape::emptyFolder, Shape::emptyFolder},
        {"a folder, names taken by links to nowhere", Shape::emptyFolder, Shape::linkToNowhere},
    };
    // Each case runs under every kind of file system, with that kind's errors in force.
    for (const auto& kind : fileSystemKinds()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(kind.name);
            SCOPED_TRACE(c.name);
            QTemporaryDir dir;
            // The candidate names are path + ".old", then ".old-2", ".old-3" and so on.
            const std::string path = dir.path().toStdString() + "/settings";
            make(c.moved, path);
            make(c.taking, path + ".old");
            const ino_t moved = inodeAt(path);
            const ino_t takenBefore = inodeAt(path + ".old");
            ino_t takenMeanwhile = 0;
            std::vector<std::string> tried;
            // The hook sees each target just before the attempt. When the second name comes up, it
            // takes that name itself, as a racing process would.
            setBeforeMoveAsideForTests([&](const std::string& target) {
                tried.push_back(target);
                if (target == path + ".old-2") {
                    make(c.taking, target);
                    takenMeanwhile = inodeAt(target);
                }
            });
            // The errors are in force only for this iteration and are cleared when the scope ends.
            ScopedFileSystemErrors errors(kind.errors);
            const auto aside = moveAside(path, "old");
            // Cleared so no later move calls a lambda that holds references to this iteration's
            // locals.
            setBeforeMoveAsideForTests({});

            // ".old" was taken before the move and ".old-2" during it, so the third name is the
            // one expected; the error is printed if it differs.
            EXPECT_EQ(aside.path, path + ".old-3") << aside.error;
            EXPECT_EQ(tried, (std::vector<std::string>{path + ".old", path + ".old-2", path + ".old-3"}));
            // The same inode means the entry itself was renamed or linked, not copied.
            EXPECT_EQ(inodeAt(path + ".old-3"), moved) << "moved, not copied";
            EXPECT_EQ(inodeAt(path), 0u);
            EXPECT_EQ(inodeAt(path + ".old"), takenBefore);
            EXPECT_EQ(inodeAt(path + ".old-2"), takenMeanwhile);
            // Proves that the hook ran; otherwise the line above would compare 0 with 0 and pass
            // vacuously.
            EXPECT_NE(takenMeanwhile, 0u);
        }
    }
}

TEST(MoveAside, AMoveThatFailsSaysWhy)
{
    // A 300-character tag is expected to make every target name too long for the file system.
    const std::string tooLong(300, 'x');
    struct Case {
        const char* name;
        FileSystemErrorsForTests errors;
        bool fileThere;
        std::string tag;
        std::function<void(const std::string& target)> beforeEach;
        std::string why;
    };
    // A file system with neither an exclusive rename nor hard links, so the move has to fall back
    // on its last way of moving.
    const FileSystemErrorsForTests neither{.exclusiveRename = EINVAL, .hardLink = EPERM};
    // Each case expects a false result, an empty path and the given reason. The last case's hook
    // writes a file at every target before it is tried, until the candidate names run out.
    const std::vector<Case> cases = {
        {"nothing there", {}, false, "old", {}, std::strerror(ENOENT)},
        {"nothing there, without an exclusive rename or hard links", neither, false, "old", {}, std::strerror(ENOENT)},
        {"a name too long", {}, true, tooLong, {}, std::strerror(ENAMETOOLONG)},
        {"a name too long, without an exclusive rename or hard links", neither, true, tooLong, {},
         std::strerror(ENAMETOOLONG)},
        {"a rename refused", {.exclusiveRename = EACCES}, true, "old", {}, std::strerror(EACCES)},
        // Only a file system without hard links is let off with a plain rename.
        {"a link failing otherwise", {.exclusiveRename = EINVAL, .hardLink = EIO}, true, "old", {},
         std::strerror(EIO)},
        {"every name taken", {}, true, "old", [](const std::string& target) { writeFile(target, "taken"); },
         "the 1000 names beside it are all taken"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const std::string path = dir.path().toStdString() + "/settings";
        if (c.fileThere)
            writeFile(path, "the only copy");
        setBeforeMoveAsideForTests(c.beforeEach);
        ScopedFileSystemErrors errors(c.errors);
        const auto aside = moveAside(path, c.tag);
        setBeforeMoveAsideForTests({});

        EXPECT_FALSE(aside);
        EXPECT_EQ(aside.path, "");
        EXPECT_EQ(aside.error, c.why);
        // A failed move must leave the original file where it was and unchanged.
        if (c.fileThere) {
            EXPECT_EQ(readFile(path), "the only copy");
        }
    }
}

} // namespace
} // namespace tandrel::test
