#pragma once

#include <string_view>

namespace tandrel {

// Writes the text and a line break to standard output in one write, then flushes. Used for the
// messages written before logging is configured, and by the log's console output, so both keep
// their order on the terminal. Bytes are written as they are (invalid UTF-8 included).
void plainPrint(std::string_view text);

} // namespace tandrel
