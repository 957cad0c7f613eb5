#pragma once

#include "core/config/AppConfig.h"

#include <string>
#include <string_view>
#include <vector>

namespace tandrel {

// Reads a configuration entry field by field: a field of the wrong type keeps its default and
// is reported once (a printed warning naming it, and the window's notice line), the good fields
// are kept. Raises only when `entry` is not an object. `source` names where the entry came from
// ("yox-config.json", the remote document) for the messages.
AppConfig readAppConfig(const Json& entry, std::string_view source);

// A configuration file that could not be read at all (`why`: not JSON, too deep, not an object,
// no access): the window's notice line as for a wrong field, and a line for the log that says
// what to fix. The caller prints its own message.
void reportUnreadableAppConfig(std::string_view source, std::string_view why);

// The problems found since start (wrong fields, unreadable files), one line each with how to fix
// it, for the log once it is set up (the configuration is read before it).
std::vector<std::string> takeAppConfigProblems();

// Logs the problems taken above; called once the log service runs.
void logAppConfigProblems();

} // namespace tandrel
