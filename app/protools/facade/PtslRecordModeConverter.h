#pragma once

#include "daw/values/RecordMode.h"

#include <string_view>

namespace tandrel {

// Pro Tools' record mode names (RM_Normal, RM_QuickPunch, ...) to the DAW layer's record mode.
class PtslRecordModeConverter {
public:
    // Exact names only; any other text is unknown.
    static RecordMode fromPtsl(std::string_view ptslName);
};

} // namespace tandrel
