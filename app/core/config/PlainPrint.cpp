#include "PlainPrint.h"

#include <cstdio>
#include <string>

namespace tandrel {

void plainPrint(std::string_view text)
{
    std::string line;
    line.reserve(text.size() + 1);
    line.append(text);
    line.push_back('\n');
    // One fwrite keeps the line whole when other threads print at the same time.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

} // namespace tandrel
