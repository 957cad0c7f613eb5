#include "core/paths/MoveAside.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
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

// A second name, then the first removed: what file systems without an exclusive rename allow.
// linkat without AT_SYMLINK_FOLLOW links a link itself.
bool linkThenUnlink(const std::string& from, const std::string& to)
{
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0)
        return false;
    if (::unlink(from.c_str()) != 0) {
        const int error = errno;
        ::unlink(to.c_str());
        errno = error;
        return false;
    }
    return true;
}

} // namespace

bool renameNoReplace(const std::string& from, const std::string& to)
{
    // Not QFile::rename: when the target is taken it falls back to copying over it.
#if defined(__APPLE__)
    if (::renamex_np(from.c_str(), to.c_str(), RENAME_EXCL) == 0)
        return true;
    if (errno != ENOTSUP && errno != EINVAL)
        return false;
#else
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    return linkThenUnlink(from, to);
}

std::string moveAside(const std::string& path, const std::string& tag)
{
    const std::string base = path + "." + tag;
    for (int n = 1; n <= maxKeptCopies; ++n) {
        const std::string target = n == 1 ? base : base + "-" + std::to_string(n);
        if (const auto& hook = beforeMoveAside())
            hook(target);
        if (renameNoReplace(path, target))
            return target;
        // Taken, before or meanwhile: try the next name; anything else will not get better.
        if (errno != EEXIST)
            return {};
    }
    return {};
}

void setBeforeMoveAsideForTests(std::function<void(const std::string& target)> hook)
{
    beforeMoveAside() = std::move(hook);
}

} // namespace tandrel
