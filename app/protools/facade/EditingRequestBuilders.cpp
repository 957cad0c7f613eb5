/*
 * Builds the JSON text bodies for the edit-mode, edit-tool, edit-mode-options and clip-list
 * requests. Enum values are sent under their PTSL names, which the two converters give. The mode
 * and tool bodies are written compact; the options and clip-list bodies are indented.
 */
#include "EditingRequestBuilders.h"

#include "PtslEditModeConverter.h"
#include "PtslEditToolConverter.h"

#include "protools/ptsl/PtslMessages.h"

namespace tandrel {

std::string setEditModeParams(EditMode mode)
{
    Json body = Json::object();
    body["edit_mode"] = std::string(enumName(PtslEditModeConverter::toPtsl(mode)));
    return ptsl::compactJson(body);
}

std::string setEditToolParams(EditTool tool)
{
    Json body = Json::object();
    body["edit_tool"] = std::string(enumName(PtslEditToolConverter::toPtsl(tool)));
    return ptsl::compactJson(body);
}

std::string createSetEditModeOptionsRequestBody(const EditModeOptions& options)
{
    return ptsl::indentedJson(options.toJson());
}

std::string createGetClipListRequestBody()
{
    return ptsl::toIndentedJson(ptsl::GetClipListRequestBody{});
}

} // namespace tandrel
