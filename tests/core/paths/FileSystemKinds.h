#pragma once

#include "core/paths/MoveAside.h"

#include <cerrno>
#include <vector>

namespace tandrel::test {

// The file systems a move aside meets, told apart by the errors they give it.
struct FileSystemKind {
    const char* name;
    FileSystemErrorsForTests errors;
};

inline const std::vector<FileSystemKind>& fileSystemKinds()
{
    static const std::vector<FileSystemKind> kinds = {
        {"with an exclusive rename", {}},
        {"without an exclusive rename (NFS, many FUSE)", {.exclusiveRename = EINVAL}},
        {"without an exclusive rename or hard links (FAT, exFAT)", {.exclusiveRename = EINVAL, .hardLink = EPERM}},
    };
    return kinds;
}

// Moves aside meet these errors while it lives.
class ScopedFileSystemErrors {
public:
    explicit ScopedFileSystemErrors(FileSystemErrorsForTests errors) { setFileSystemErrorsForTests(errors); }
    ~ScopedFileSystemErrors() { setFileSystemErrorsForTests({}); }
    ScopedFileSystemErrors(const ScopedFileSystemErrors&) = delete;
    ScopedFileSystemErrors& operator=(const ScopedFileSystemErrors&) = delete;
};

} // namespace tandrel::test
