#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tandrel {

// The application's key-value preferences: strings by key, kept in one JSON file in the
// application's data folder. The file is read at the first use and rewritten whole on each
// change (a temporary file renamed over it, so a crash never leaves half a file). A file that
// cannot be read or parsed counts as empty: preferences are a convenience, never a reason not
// to start. Such a file is not replaced: the first write moves it beside the new one
// ("preferences.json.unread", "-2", … so an earlier one stays) and the log names both.
class PreferencesStore {
public:
    static constexpr const char* fileName = "preferences.json";

    // In AppPaths::applicationSupport(), as it is when the store is made.
    PreferencesStore();
    // In `folder` (tests).
    explicit PreferencesStore(std::string folder);

    std::optional<std::string> getString(const std::string& key);
    // Raises StateError naming the file when it cannot be written, or would be larger than the
    // store reads back; the value and the file are then kept as they were.
    void setString(const std::string& key, std::string value);
    void remove(const std::string& key);

    std::string filePath() const;

private:
    void loadOnce();
    void save(const std::map<std::string, std::string>& values);

    std::string m_folder;
    std::mutex m_mutex;
    bool m_loaded = false;
    // The file there could not be read: the next write keeps it beside the new one.
    bool m_unread = false;
    std::map<std::string, std::string> m_values;
};

} // namespace tandrel
