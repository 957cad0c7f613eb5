/*
 * Searches a folder tree for matching files, depth first, from a stack of pending folders. The
 * caller lists up to 32 folders alone; if folders remain, helper threads and the caller take
 * folders from the shared stack under one mutex, and a condition variable wakes the waiters
 * whenever a folder is done. A busy count tells an idle worker whether more folders may still
 * appear. Each worker collects its files privately and merges them at the end; the first error
 * stops all workers and is rethrown on the caller's thread, where skipped folders are also logged.
 */
#include "RecursiveFileSearch.h"

#include "core/errors/AppError.h"
#include "core/log/LogService.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace tandrel {

namespace {

constexpr unsigned kMaxThreads = 8;
// Folders the caller lists on its own before helper threads are started.
constexpr std::size_t kFoldersListedAlone = 32;

class TreeSearch {
public:
    TreeSearch(std::string root, const std::function<bool(std::string_view)>& matches)
        : m_root(std::move(root))
        , m_matches(matches)
    {
        m_pending.push_back(m_root);
    }

    std::vector<std::string> run()
    {
        // Most lookups meet a handful of folders, and starting threads costs far more than listing
        // those; the caller lists alone until the tree proves large, and only then gets help.
        std::vector<std::string> found;
        // No other thread exists yet, so this phase runs alone; taking the back of the stack makes
        // the walk go deep first, and an error ends it early.
        for (std::size_t listed = 0; listed < kFoldersListedAlone && !m_pending.empty() && !m_error; ++listed) {
            auto folder = std::move(m_pending.back());
            m_pending.pop_back();
            visit(folder, found);
        }
        if (!m_pending.empty() && !m_error) {
            // hardware_concurrency may return 0, which the clamp turns into 1, so the caller works
            // alone; with 16 cores the clamp gives 8: seven helpers plus the caller.
            const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
            std::vector<std::thread> helpers;
            for (unsigned i = 1; i < threads; ++i)
                helpers.emplace_back([this] { work(); });
            work();
            for (auto& helper : helpers)
                helper.join();
        }
        // An error from any worker is seen here only after every helper has been joined.
        if (m_error)
            std::rethrow_exception(m_error);
        for (auto& file : found)
            m_found.push_back(std::move(file));
        // Logged here, on the caller's thread, in a fixed order.
        std::sort(m_skipped.begin(), m_skipped.end());
        for (const auto& reason : m_skipped)
            LogService::w("Skipping a folder that cannot be listed: " + reason);
        // The order of m_found depends on thread timing; findFilesRecursively sorts it.
        return std::move(m_found);
    }

private:
    void work()
    {
        std::vector<std::string> found;
        for (;;) {
            std::string folder;
            {
                std::unique_lock lock(m_mutex);
                // Wakes with a folder to take, with no folder being listed anywhere (so none can
                // appear and the search is over), or with an error.
                m_ready.wait(lock, [this] { return !m_pending.empty() || m_busy == 0 || m_error; });
                if (m_error || m_pending.empty())
                    break;
                folder = std::move(m_pending.back());
                m_pending.pop_back();
                // The folder is counted busy in the same locked section that pops it, so another
                // waiter never sees an empty stack with zero busy while this folder may still add
                // sub-folders.
                ++m_busy;
            }
            visit(folder, found);
            {
                std::lock_guard lock(m_mutex);
                // visit has already pushed the sub-folders, so they are on the stack before the
                // busy count can reach zero.
                --m_busy;
            }
            // All waiters are woken: some may take the new folders, and the last idle ones must
            // see the count at zero in order to exit.
            m_ready.notify_all();
        }
        // A worker's results join the shared list once, under the lock, rather than once per file.
        std::lock_guard lock(m_mutex);
        for (auto& file : found)
            m_found.push_back(std::move(file));
    }

    // Lists one folder: its matching files go to `found`, its sub-folders, a skip or an error to
    // the shared state.
    void visit(const std::string& folder, std::vector<std::string>& found)
    {
        std::vector<std::string> subfolders;
        std::vector<std::string> files;
        std::exception_ptr error;
        std::optional<std::string> skipped;
        try {
            if (auto failure = list(folder, subfolders, files)) {
                // Only the root decides the search; one unreadable folder below it (a
                // user's own, say) must not hide every preset elsewhere in the tree.
                if (folder == m_root)
                    throw StateError(*failure);
                skipped = std::move(failure);
                subfolders.clear();
                files.clear();
            }
        } catch (...) {
            error = std::current_exception();
        }
        for (auto& file : files)
            found.push_back(std::move(file));
        std::lock_guard lock(m_mutex);
        // Only the first error is kept; later ones are dropped.
        if (error && !m_error)
            m_error = error;
        if (skipped)
            m_skipped.push_back(std::move(*skipped));
        for (auto& subfolder : subfolders)
            m_pending.push_back(std::move(subfolder));
    }

    static std::string cannotList(const std::string& folder, int error)
    {
        return "Cannot list " + folder + ": " + std::system_category().message(error);
    }

    // Fills the folder's sub-folders and matching files; the reason when it cannot be listed.
    std::optional<std::string> list(const std::string& folder, std::vector<std::string>& subfolders,
                                    std::vector<std::string>& found) const
    {
        // The deleter closes the folder handle on every return, including the error returns inside
        // the loop.
        const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), &closedir);
        if (!dir)
            return cannotList(folder, errno);
        // Example: the root "/a/" gives "/a/x", not "/a//x".
        const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
        for (;;) {
            // readdir returns null both at the end and on failure; only a nonzero errno, cleared
            // beforehand, marks a failure.
            errno = 0;
            const dirent* entry = readdir(dir.get());
            if (!entry) {
                if (errno != 0)
                    return cannotList(folder, errno);
                break;
            }
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            auto path = prefix + std::string(name);
            bool isFile = entry->d_type == DT_REG;
            bool isFolder = entry->d_type == DT_DIR;
            // DT_UNKNOWN comes from file systems that do not report types, and stat follows links.
            // A link can become a file but never a folder, so linked folders are not entered; when
            // stat fails, the entry is ignored.
            if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
                struct stat status {};
                if (stat(path.c_str(), &status) == 0) {
                    isFile = S_ISREG(status.st_mode);
                    isFolder = entry->d_type == DT_UNKNOWN && S_ISDIR(status.st_mode);
                }
            }
            if (isFolder)
                subfolders.push_back(std::move(path));
            else if (isFile && m_matches(path))
                found.push_back(std::move(path));
        }
        return std::nullopt;
    }

    const std::string m_root;
    // A reference to the caller's function; it lives for the whole call of findFilesRecursively,
    // which holds this search.
    const std::function<bool(std::string_view)>& m_matches;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::vector<std::string> m_pending;
    std::vector<std::string> m_found;
    std::vector<std::string> m_skipped;
    // The number of folders taken from the stack and still being listed by a worker.
    int m_busy = 0;
    std::exception_ptr m_error;
};

} // namespace

std::vector<std::filesystem::path> findFilesRecursively(const std::filesystem::path& root,
                                                        const std::function<bool(std::string_view path)>& matches)
{
    // generic_string gives "/" separators, which are what the match function is handed.
    auto found = TreeSearch(root.generic_string(), matches).run();
    std::sort(found.begin(), found.end());
    return {found.begin(), found.end()};
}

} // namespace tandrel
