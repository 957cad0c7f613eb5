#pragma once

#include <string>

namespace tandrel {

// An origin "https://host[:port]" (plain http only for loopback addresses, where no secret leaves
// the machine), without path, query, fragment or credentials. Raises ArgumentError naming `what`
// and the text otherwise.
std::string checkedServiceOrigin(const std::string& text, const std::string& what);

// The environment variable's value when it is set and not empty (for development and tests),
// else the build setting; checked either way.
std::string serviceOriginSetting(const char* environmentVariable, const std::string& builtIn, const std::string& what);

} // namespace tandrel
