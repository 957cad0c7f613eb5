#pragma once

#include <string>

namespace tandrel {

// The user's real home folder, the one place every caller takes it from. Inside a macOS
// sandbox HOME is /Users/NAME/Library/Containers/<bundle>/Data; the real home is then
// "/Users/" + USER (NAME from HOME when USER is unset or unusable). Any other HOME is the home.
// Without HOME (or with an empty one) it is the account's home from the system's user database,
// so a path built on it never starts at "/"; empty only when the system knows no home either.
std::string getRealHomeDirectory();

// Where Pro Tools keeps sessions unless the user chose another folder:
// "<real home>/Documents/Pro Tools/Sessions/" (with the trailing slash).
std::string defaultSessionsFolder();

// The account's home from the system's user database; empty when it has none.
std::string systemHomeDirectory();

} // namespace tandrel
