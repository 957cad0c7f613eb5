#pragma once

#include <functional>
#include <string>

namespace tandrel {

// Where moveAside put a file, or why it could not.
struct MovedAside {
    // The new path; empty when the file stays where it was.
    std::string path;
    // Why it stays: the system's error, or that every name beside it is taken.
    std::string error;

    explicit operator bool() const { return !path.empty(); }
};

// Moves the file at `path` beside itself as "<path>.<tag>", or "<path>.<tag>-2", "-3", … when
// that is taken: a copy kept earlier is never replaced. A link is moved itself, never what it
// points to. The file is renamed, never copied, as renameNoReplace does it.
MovedAside moveAside(const std::string& path, const std::string& tag);

// Renames `from` to `to` unless something is at `to`: never replaces and never copies. False,
// with errno set (EEXIST when `to` is taken), when it did not.
//
// By an exclusive rename; where the file system has none (NFS, many FUSE ones), by a second name
// and then the first removed. Where it has no hard links either (FAT, exFAT, some FUSE), or for a
// folder, which is never linked, by a plain rename once nothing is seen at `to`. Only there can
// something that comes to `to` between the look and the rename (another process keeping its own
// copy) be replaced: such a file system offers nothing closer.
bool renameNoReplace(const std::string& from, const std::string& to);

// Tests: called with the name about to be tried, just before each rename; empty to stop.
void setBeforeMoveAsideForTests(std::function<void(const std::string& target)> hook);

// Tests: the errors renameNoReplace meets instead of calling the system, 0 for none. EINVAL for
// the exclusive rename and EPERM for the link act as a file system that has neither.
struct FileSystemErrorsForTests {
    int exclusiveRename = 0;
    int hardLink = 0;
};
void setFileSystemErrorsForTests(FileSystemErrorsForTests errors);

} // namespace tandrel
