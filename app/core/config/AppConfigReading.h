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

// The fields read this way since start, one line each with how to fix it, for the log once it
// is set up (the configuration is read before it).
std::vector<std::string> takeAppConfigProblems();

// Logs the problems taken above; called once the log service runs.
void logAppConfigProblems();

} // namespace tandrel
