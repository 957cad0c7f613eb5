#include "core/paths/MoveAside.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tandrel {

namespace {

// More kept copies than this of one file means something rewrites it in a loop: give up.
constexpr int maxKeptCopies = 1000;

std::function<void(const std::string&)>& beforeMoveAside()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}

FileSystemErrorsForTests& fileSystemErrors()
{
    static FileSystemErrorsForTests errors;
    return errors;
}

bool failWith(int error)
{
    errno = error;
    return false;
}

// False with errno EINVAL (or ENOTSUP) where the file system has no exclusive rename.
bool exclusiveRename(const std::string& from, const std::string& to)
{
    if (const int error = fileSystemErrors().exclusiveRename)
        return failWith(error);
#if defined(__APPLE__)
    return ::renamex_np(from.c_str(), to.c_str(), RENAME_EXCL) == 0;
#else
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
#endif
}

bool noExclusiveRename(int error)
{
#if defined(__APPLE__)
    return error == ENOTSUP || error == EINVAL;
#else
    return error == EINVAL || error == ENOSYS;
#endif
}

// linkat without AT_SYMLINK_FOLLOW links a link itself.
bool hardLink(const std::string& from, const std::string& to)
{
    if (const int error = fileSystemErrors().hardLink)
        return failWith(error);
    return ::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0;
}

// EPERM: a file system without hard links, or a folder; the others from FUSE file systems.
bool noHardLink(int error)
{
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

bool removeFirstName(const std::string& from, const std::string& to)
{
    if (::unlink(from.c_str()) != 0) {
        const int error = errno;
        ::unlink(to.c_str());
        return failWith(error);
    }
    return true;
}

// The last resort, and not exclusive: see renameNoReplace.
bool renameIfNothingThere(const std::string& from, const std::string& to)
{
    struct stat status {};
    if (::lstat(to.c_str(), &status) == 0)
        return failWith(EEXIST);
    if (errno != ENOENT)
        return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

} // namespace

bool renameNoReplace(const std::string& from, const std::string& to)
{
    // Not QFile::rename: when the target is taken it falls back to copying over it.
    if (exclusiveRename(from, to))
        return true;
    if (!noExclusiveRename(errno))
        return false;
    if (hardLink(from, to))
        return removeFirstName(from, to);
    if (!noHardLink(errno))
        return false;
    return renameIfNothingThere(from, to);
}

MovedAside moveAside(const std::string& path, const std::string& tag)
{
    const std::string base = path + "." + tag;
    for (int n = 1; n <= maxKeptCopies; ++n) {
        const std::string target = n == 1 ? base : base + "-" + std::to_string(n);
        if (const auto& hook = beforeMoveAside())
            hook(target);
        if (renameNoReplace(path, target))
            return {target, {}};
        // Taken, before or meanwhile: try the next name; anything else will not get better.
        if (errno != EEXIST)
            return {{}, std::generic_category().message(errno)};
    }
    return {{}, "the " + std::to_string(maxKeptCopies) + " names beside it are all taken"};
}

void setBeforeMoveAsideForTests(std::function<void(const std::string& target)> hook)
{
    beforeMoveAside() = std::move(hook);
}

void setFileSystemErrorsForTests(FileSystemErrorsForTests errors)
{
    fileSystemErrors() = errors;
}

} // namespace tandrel
