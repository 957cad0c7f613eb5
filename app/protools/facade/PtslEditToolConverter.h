#pragma once

#include "daw/values/EditTool.h"
#include "protools/ptsl/PtslEditEnums.h"

namespace tandrel {

// Pro Tools' twenty edit tools folded into the domain's seven.
class PtslEditToolConverter {
public:
    // Every zoom, trim, grabber and pencil variant reads as its family; the unknown tool as selector.
    static EditTool fromPtsl(ptsl::EditTool tool);
    // The tool sent to Pro Tools: each family's plain variant.
    static ptsl::EditTool toPtsl(EditTool tool);
};

} // namespace tandrel
