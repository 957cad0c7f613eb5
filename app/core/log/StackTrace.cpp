#include "StackTrace.h"

#include <boost/stacktrace.hpp>

namespace tandrel {

std::string currentStackTrace()
{
    try {
        return boost::stacktrace::to_string(boost::stacktrace::stacktrace());
    } catch (...) {
        // Only a failed allocation gets here; a log line without frames is better than none.
        return {};
    }
}

} // namespace tandrel
