#pragma once

#include "daw/values/EditMode.h"
#include "daw/values/EditModeOptions.h"
#include "daw/values/EditTool.h"

#include <string>

// The request bodies of the editing operations.
namespace tandrel {

// {"edit_mode":"EMO_GridAbsolute"} without white space.
std::string setEditModeParams(EditMode mode);
// {"edit_tool":"ET_PencilFreeHand"} without white space.
std::string setEditToolParams(EditTool tool);
// The options under "edit_mode_options", all eight always written, two-space indentation.
std::string createSetEditModeOptionsRequestBody(const EditModeOptions& options);
// No paging: "{}".
std::string createGetClipListRequestBody();

} // namespace tandrel
