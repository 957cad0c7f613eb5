#pragma once

#include "core/json/Json.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tandrel {

// The application's key-value preferences: strings by key, kept in one JSON object in a file in
// the application's data folder. Members of other kinds (another version's or another program's)
// are not preferences, but are written back as they were, in their places. The file is read at
// the first use and rewritten whole on each change (a temporary file renamed over it, so a crash
// never leaves half a file; through a link to the file it lies in). Only a regular file, or a
// link to one, is read. One that cannot be read or parsed counts as empty: preferences are a
// convenience, never a reason not to start. Such a file (or pipe, or link to nowhere) is not
// replaced: the first write moves it beside the new one ("preferences.json.unread", "-2", … so
// an earlier one stays) and the log names both.
class PreferencesStore {
public:
    static constexpr const char* fileName = "preferences.json";

    // In AppPaths::applicationSupport(), as it is when the store is made.
    PreferencesStore();
    // In `folder` (tests).
    explicit PreferencesStore(std::string folder);

    // Nothing when the key is absent or holds something other than a string.
    std::optional<std::string> getString(const std::string& key);
    // A key already there, of whatever kind, takes the value in its place; a new one goes last.
    // Raises StateError naming the file when it cannot be written, or would be larger than the
    // store reads back; the value and the file are then kept as they were.
    void setString(const std::string& key, std::string value);
    // Removes a string preference; a member of another kind is not ours to remove.
    void remove(const std::string& key);

    std::string filePath() const;

    // Tests: called once the file is open, before it is read, so that it can grow meanwhile.
    void setAfterOpenForTests(std::function<void()> hook) { m_afterOpen = std::move(hook); }

private:
    void loadOnce();
    std::optional<std::string> readFile(const std::string& path);
    void save(const Json& document);
    void placeMembers();

    std::string m_folder;
    std::mutex m_mutex;
    bool m_loaded = false;
    // The file there could not be read: the next write keeps it beside the new one.
    bool m_unread = false;
    // The file's object, every member as read, in its order.
    Json m_document = Json::object();
    // Where each key's member lies in it.
    std::map<std::string, std::size_t> m_places;
    std::function<void()> m_afterOpen;
};

} // namespace tandrel
