#include "core/preferences/PreferencesStore.h"

#include "core/errors/AppError.h"
#include "core/json/Json.h"
#include "core/log/LogService.h"
#include "core/paths/AppPaths.h"
#include "core/paths/MoveAside.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tandrel {

namespace {

// How large a file is read back; the store never writes one past it, or the next start would
// drop every preference.
const json::JsonBounds fileBounds{};

struct FileDescriptor {
    int fd;
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Anything at all, a link to nowhere too.
bool somethingAt(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

Json::object_t::Container& members(Json& object)
{
    return static_cast<Json::object_t::Container&>(object.get_ref<Json::object_t&>());
}

} // namespace

PreferencesStore::PreferencesStore() : m_folder(AppPaths::applicationSupport()) {}

PreferencesStore::PreferencesStore(std::string folder) : m_folder(std::move(folder)) {}

std::string PreferencesStore::filePath() const
{
    return m_folder + "/" + fileName;
}

// What the file holds, or nothing (with a warning) when it is not there to be read.
std::optional<std::string> PreferencesStore::readFile(const std::string& path)
{
    const std::string cannotRead = "Could not read the preferences file, starting without preferences";
    // Not blocking: a pipe with no writer in the file's place would hold the start for ever.
    FileDescriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    struct stat status {};
    if (file.fd < 0 || ::fstat(file.fd, &status) != 0) {
        LogService::warning(cannotRead, std::strerror(errno));
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
        LogService::warning("The preferences file is not a regular file, starting without preferences");
        return std::nullopt;
    }
    ::fcntl(file.fd, F_SETFL, ::fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);
    if (m_afterOpen)
        m_afterOpen();
    // What the file holds when read, not what its size said before: a file that grows meanwhile
    // is read to its end. In chunks, so a file of a few bytes does not take the whole bound.
    const std::size_t bound = fileBounds.maxBytes;
    std::string bytes;
    std::vector<char> chunk(64 * 1024);
    while (bytes.size() <= bound) {
        const ssize_t read = ::read(file.fd, chunk.data(), std::min(chunk.size(), bound + 1 - bytes.size()));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0) {
            LogService::warning(cannotRead, std::strerror(errno));
            return std::nullopt;
        }
        if (read == 0)
            break;
        bytes.append(chunk.data(), static_cast<std::size_t>(read));
    }
    if (bytes.size() > bound) {
        LogService::warning("The preferences file is larger than " + std::to_string(bound)
                            + " bytes, starting without preferences");
        return std::nullopt;
    }
    return bytes;
}

void PreferencesStore::loadOnce()
{
    if (m_loaded)
        return;
    m_loaded = true;
    const std::string path = filePath();
    if (!somethingAt(path))
        return;
    // Until a write succeeds, the file is someone's data we could not read: kept, not replaced.
    m_unread = true;
    const auto bytes = readFile(path);
    if (!bytes)
        return;
    auto document = json::tryParse(*bytes, fileBounds);
    if (!document || !document->is_object()) {
        LogService::warning("The preferences file is not a JSON object, starting without preferences");
        return;
    }
    m_unread = false;
    // Members of other kinds are kept as read, to be written back; only strings are returned.
    m_document = std::move(*document);
    placeMembers();
}

void PreferencesStore::placeMembers()
{
    m_places.clear();
    std::size_t place = 0;
    for (auto it = m_document.begin(); it != m_document.end(); ++it)
        m_places.emplace_hint(m_places.end(), it.key(), place++);
}

void PreferencesStore::save(const Json& document)
{
    const QString path = QString::fromStdString(filePath());
    const std::string text = json::dumpSafe(document, 2);
    if (text.size() > fileBounds.maxBytes)
        throw StateError("Could not write " + path.toStdString() + ": the preferences would take "
                         + std::to_string(text.size()) + " bytes, more than the "
                         + std::to_string(fileBounds.maxBytes) + " that are read back");
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw StateError("Could not create the folder of " + path.toStdString());
    // A file we could not read may hold what another version or another program kept there.
    std::string kept;
    if (m_unread && somethingAt(path.toStdString())) {
        const auto aside = moveAside(path.toStdString(), "unread");
        if (!aside)
            throw StateError("Could not write " + path.toStdString()
                             + ": the file there could not be read, nor kept beside it under another name: "
                             + aside.error);
        kept = aside.path;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())
        || !file.commit()) {
        const std::string error = file.errorString().toStdString();
        if (!kept.empty() && !renameNoReplace(kept, path.toStdString())) {
            const std::string why = std::strerror(errno);
            LogService::warning("The preferences file that could not be read stays at " + kept + " instead of "
                                    + path.toStdString(),
                                why);
        }
        throw StateError("Could not write " + path.toStdString() + ": " + error);
    }
    if (!kept.empty())
        LogService::warning("The preferences file that could not be read is kept as " + kept + "; "
                            + path.toStdString() + " is written anew");
    m_unread = false;
}

std::optional<std::string> PreferencesStore::getString(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    loadOnce();
    const auto place = m_places.find(key);
    if (place == m_places.end())
        return std::nullopt;
    const Json& value = members(m_document)[place->second].second;
    if (!value.is_string())
        return std::nullopt;
    return value.get<std::string>();
}

void PreferencesStore::setString(const std::string& key, std::string value)
{
    std::lock_guard lock(m_mutex);
    loadOnce();
    Json next = m_document;
    const auto place = m_places.find(key);
    // Looked up through the places, not the object's own search, which is linear in its members.
    if (place != m_places.end())
        members(next)[place->second].second = std::move(value);
    else
        members(next).emplace_back(key, std::move(value));
    save(next);
    m_document = std::move(next);
    if (place == m_places.end())
        m_places.emplace(key, m_places.size());
}

void PreferencesStore::remove(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    loadOnce();
    const auto place = m_places.find(key);
    if (place == m_places.end() || !members(m_document)[place->second].second.is_string())
        return;
    Json next = m_document;
    next.erase(key);
    save(next);
    m_document = std::move(next);
    placeMembers();
}

} // namespace tandrel
