#include "core/preferences/PreferencesStore.h"

#include "core/errors/AppError.h"
#include "core/json/Json.h"
#include "core/log/LogService.h"
#include "core/paths/AppPaths.h"
#include "core/paths/MoveAside.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace tandrel {

namespace {

// How large a file is read back; the store never writes one past it, or the next start would
// drop every preference.
const json::JsonBounds fileBounds{};

} // namespace

PreferencesStore::PreferencesStore() : m_folder(AppPaths::applicationSupport()) {}

PreferencesStore::PreferencesStore(std::string folder) : m_folder(std::move(folder)) {}

std::string PreferencesStore::filePath() const
{
    return m_folder + "/" + fileName;
}

void PreferencesStore::loadOnce()
{
    if (m_loaded)
        return;
    m_loaded = true;
    QFile file(QString::fromStdString(filePath()));
    if (!file.exists())
        return;
    // Until a write succeeds, the file is someone's data we could not read: kept, not replaced.
    m_unread = true;
    if (!file.open(QIODevice::ReadOnly)) {
        LogService::warning("Could not read the preferences file, starting without preferences",
                            file.errorString().toStdString());
        return;
    }
    // What the file holds when read, not what its size said before: a file that grows meanwhile
    // is read to its end. In chunks, so a file of a few bytes does not take the whole bound.
    const auto bound = static_cast<qint64>(fileBounds.maxBytes);
    QByteArray bytes;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    while (bytes.size() <= bound) {
        const qint64 read = file.read(chunk.data(), std::min<qint64>(chunk.size(), bound + 1 - bytes.size()));
        if (read < 0) {
            LogService::warning("Could not read the preferences file, starting without preferences",
                                file.errorString().toStdString());
            return;
        }
        if (read == 0)
            break;
        bytes.append(chunk.constData(), read);
    }
    if (bytes.size() > bound) {
        LogService::warning("The preferences file is larger than " + std::to_string(fileBounds.maxBytes)
                            + " bytes, starting without preferences");
        return;
    }
    const auto document =
        json::tryParse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), fileBounds);
    if (!document || !document->is_object()) {
        LogService::warning("The preferences file is not a JSON object, starting without preferences");
        return;
    }
    m_unread = false;
    // Only strings are ours; anything else in the file is left out rather than guessed at.
    for (auto it = document->begin(); it != document->end(); ++it)
        if (it.value().is_string())
            m_values[it.key()] = it.value().get<std::string>();
}

void PreferencesStore::save(const std::map<std::string, std::string>& values)
{
    const QString path = QString::fromStdString(filePath());
    Json document = Json::object();
    // The keys come sorted and distinct: appended, not looked up one by one (that is quadratic).
    auto& members = static_cast<Json::object_t::Container&>(document.get_ref<Json::object_t&>());
    members.reserve(values.size());
    for (const auto& [key, value] : values)
        members.emplace_back(key, value);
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
    if (m_unread && QFileInfo::exists(path)) {
        kept = moveAside(path.toStdString(), "unread");
        if (kept.empty())
            throw StateError("Could not write " + path.toStdString()
                             + ": the file there could not be read, nor kept beside it under another name");
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())
        || !file.commit()) {
        const std::string error = file.errorString().toStdString();
        if (!kept.empty() && !QFile::rename(QString::fromStdString(kept), path))
            LogService::warning("The preferences file that could not be read stays at " + kept + " instead of "
                                + path.toStdString());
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
    const auto it = m_values.find(key);
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

void PreferencesStore::setString(const std::string& key, std::string value)
{
    std::lock_guard lock(m_mutex);
    loadOnce();
    auto next = m_values;
    next[key] = std::move(value);
    save(next);
    m_values = std::move(next);
}

void PreferencesStore::remove(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    loadOnce();
    if (!m_values.contains(key))
        return;
    auto next = m_values;
    next.erase(key);
    save(next);
    m_values = std::move(next);
}

} // namespace tandrel
