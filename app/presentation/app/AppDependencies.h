#pragma once

#include <string>

namespace tandrel {

// The application's version as the package carries it.
struct PackageInfo {
    std::string version;
    std::string buildNumber;
};

// The running application's version and build number; raises when they cannot be read.
PackageInfo packageInfo();

} // namespace tandrel
