#include "RecursiveFileSearch.h"

#include "core/errors/AppError.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tandrel {

namespace {

constexpr unsigned kMaxThreads = 8;

class TreeSearch {
public:
    TreeSearch(std::string root, const std::function<bool(std::string_view)>& matches)
        : m_matches(matches)
    {
        m_pending.push_back(std::move(root));
    }

    std::vector<std::string> run()
    {
        const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
        std::vector<std::thread> helpers;
        for (unsigned i = 1; i < threads; ++i)
            helpers.emplace_back([this] { work(); });
        work();
        for (auto& helper : helpers)
            helper.join();
        if (m_error)
            std::rethrow_exception(m_error);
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
                m_ready.wait(lock, [this] { return !m_pending.empty() || m_busy == 0 || m_error; });
                if (m_error || m_pending.empty())
                    break;
                folder = std::move(m_pending.back());
                m_pending.pop_back();
                ++m_busy;
            }
            std::vector<std::string> subfolders;
            std::exception_ptr error;
            try {
                list(folder, subfolders, found);
            } catch (...) {
                error = std::current_exception();
            }
            {
                std::lock_guard lock(m_mutex);
                --m_busy;
                if (error && !m_error)
                    m_error = error;
                for (auto& subfolder : subfolders)
                    m_pending.push_back(std::move(subfolder));
            }
            m_ready.notify_all();
        }
        std::lock_guard lock(m_mutex);
        for (auto& file : found)
            m_found.push_back(std::move(file));
    }

    void list(const std::string& folder, std::vector<std::string>& subfolders, std::vector<std::string>& found) const
    {
        const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), &closedir);
        if (!dir)
            throw StateError("Cannot list " + folder + ": " + std::strerror(errno));
        const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
        for (;;) {
            errno = 0;
            const dirent* entry = readdir(dir.get());
            if (!entry) {
                if (errno != 0)
                    throw StateError("Cannot list " + folder + ": " + std::strerror(errno));
                break;
            }
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            auto path = prefix + std::string(name);
            bool isFile = entry->d_type == DT_REG;
            bool isFolder = entry->d_type == DT_DIR;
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
    }

    const std::function<bool(std::string_view)>& m_matches;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::vector<std::string> m_pending;
    std::vector<std::string> m_found;
    int m_busy = 0;
    std::exception_ptr m_error;
};

} // namespace

std::vector<std::filesystem::path> findFilesRecursively(const std::filesystem::path& root,
                                                        const std::function<bool(std::string_view path)>& matches)
{
    auto found = TreeSearch(root.generic_string(), matches).run();
    std::sort(found.begin(), found.end());
    return {found.begin(), found.end()};
}

} // namespace tandrel
