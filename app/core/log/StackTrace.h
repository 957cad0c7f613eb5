#pragma once

#include <string>

namespace tandrel {

// The current call stack as text, one frame per line numbered from 0 (" 0# name at file:line").
// Symbol names need the program's symbols to be visible to the dynamic loader.
std::string currentStackTrace();

} // namespace tandrel
