#pragma once

#include <optional>
#include <string>

namespace tandrel {

// The screen class a route reports: the type of the screen its page shows ("TalkScreen" for
// "talk"); "Page" for a page without a name or one this table does not know.
std::string screenClassOfRoute(const std::optional<std::string>& routeName);

} // namespace tandrel
