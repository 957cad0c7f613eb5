/*
 * Reads the configuration one field at a time, so a field of the wrong type costs only itself, and
 * collects each problem as a line for the log. The problems sit in a static list under a mutex.
 * The list is filled before the log exists and emptied by takeAppConfigProblems. Each reading that
 * has a problem, and each unreadable file, also posts the window's notice line.
 */
#include "AppConfigReading.h"

#include "core/config/PlainPrint.h"
#include "core/log/LogService.h"
#include "core/notices/NoticeLine.h"

#include <mutex>
#include <tuple>
#include <utility>

namespace tandrel {

namespace {

struct Problems {
    std::mutex mutex;
    std::vector<std::string> lines;
};

Problems& problems()
{
    // Function-local, so the list exists whenever configuration is read, however early.
    static Problems instance;
    return instance;
}

// The window's one line for every configuration problem: the log says which and how to fix it.
void postConfigurationNotice()
{
    NoticeLine::post("configuration", "Part of the configuration could not be read; defaults are used (see the log)");
}

} // namespace

AppConfig readAppConfig(const Json& entry, std::string_view source)
{
    if (!entry.is_object())
        json::throwNotObject("AppConfig", entry);
    AppConfig config;
    std::vector<std::pair<std::string, std::string>> rejected; // field, why
    std::apply(
        [&](const auto&... fields) {
            (
                [&](const auto& f) {
                    // One field at a time through the record's own reading, so the rules (null
                    // is the default, the types) stay those of the JSON mapping.
                    const Json* member = json::find(entry, f.key);
                    // An absent key keeps the default and does not count as a problem.
                    if (!member)
                        return;
                    try {
                        Json single = Json::object();
                        // A one-member object: the other members are absent and Defaulted, so only
                        // this member's type is checked; for example, {"prettyLogs":"yes"} raises
                        // and prettyLogs stays false.
                        single[std::string(f.key)] = *member;
                        config.*(f.member) = AppConfig::fromJson(single).*(f.member);
                    } catch (const std::exception& error) {
                        rejected.emplace_back(std::string(f.key), error.what());
                    }
                }(fields),
                ...);
        },
        AppConfig::jsonFields());

    if (rejected.empty())
        return config;
    std::lock_guard lock(problems().mutex);
    for (const auto& [name, why] : rejected) {
        // Printed at once for the console; the longer line waits for the log.
        plainPrint("⚠️ Config field " + name + " in " + std::string(source) + " ignored, using its default: " + why);
        problems().lines.push_back("The configuration field " + name + " in " + std::string(source)
                                   + " has the wrong type and was ignored (its default is used): " + why
                                   + ". To fix: correct or remove the field.");
    }
    // One notice per reading, however many fields were rejected.
    postConfigurationNotice();
    return config;
}

void reportUnreadableAppConfig(std::string_view source, std::string_view why)
{
    {
        std::lock_guard lock(problems().mutex);
        problems().lines.push_back("The configuration file " + std::string(source)
                                   + " could not be read and was ignored (the defaults are used): " + std::string(why)
                                   + ". To fix: make it one JSON object of configuration fields, or remove it.");
    }
    postConfigurationNotice();
}

std::vector<std::string> takeAppConfigProblems()
{
    std::lock_guard lock(problems().mutex);
    // Returns the lines and leaves the list empty, so each problem is logged once.
    return std::exchange(problems().lines, {});
}

void logAppConfigProblems()
{
    for (const auto& line : takeAppConfigProblems())
        LogService::w(line);
}

} // namespace tandrel
