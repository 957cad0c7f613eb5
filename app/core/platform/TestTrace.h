#pragma once

#include "core/platform/EnvironmentSwitch.h"

#include <cstdio>
#include <string_view>

namespace tandrel {

// With TANDREL_TRACE_ROUTES set, the program prints on standard error what a test driving the
// real program follows (the screens, the notice line, the first frame).
inline bool testTraceOn()
{
    static const bool on = environmentSwitch("TANDREL_TRACE_ROUTES");
    return on;
}

// "<tag> <text>", or the tag alone for no text.
inline void testTrace(const char* tag, std::string_view text = {})
{
    if (!testTraceOn())
        return;
    if (text.empty())
        std::fprintf(stderr, "%s\n", tag);
    else
        std::fprintf(stderr, "%s %.*s\n", tag, static_cast<int>(text.size()), text.data());
}

} // namespace tandrel
