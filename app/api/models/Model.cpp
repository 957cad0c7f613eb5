/*
 * Builds the read errors of the model machinery. kMaxReadDepth, kMaxTextBytes and kMaxListItems
 * are shown in the text, and an unknown enum text is quoted as given.
 */
#include "Model.h"

namespace tandrel::api::detail {

ModelError tooDeep()
{
    return ModelError::type("Nesting deeper than " + std::to_string(kMaxReadDepth) + " levels");
}

ModelError textTooLong()
{
    return ModelError::type("Text longer than " + std::to_string(kMaxTextBytes) + " bytes");
}

ModelError listTooLong()
{
    return ModelError::type("List longer than " + std::to_string(kMaxListItems) + " items");
}

ModelError unknownEnumMember(std::string_view text)
{
    return ModelError::argument("Invalid argument(s): \"" + std::string(text) + "\" names no member");
}

} // namespace tandrel::api::detail
