#pragma once

#include "daw/values/EditMode.h"
#include "protools/ptsl/PtslEditEnums.h"

namespace tandrel {

// Pro Tools has a dozen edit modes; the domain knows four.
class PtslEditModeConverter {
public:
    // Both grid modes read as grid; the snap-to-grid variants and the unknown mode as slip.
    static EditMode fromPtsl(ptsl::EditMode mode);
    // The mode sent to Pro Tools: grid is sent as the absolute grid.
    static ptsl::EditMode toPtsl(EditMode mode);
};

} // namespace tandrel
