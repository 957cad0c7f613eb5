#pragma once

#include "core/json/Json.h"

#include <span>
#include <string>
#include <utility>

namespace tandrel::json {

// One member of an object still being gathered.
using Member = std::pair<std::string, Json>;

// The object that assigning the members in turn would give: a repeated key keeps the place of its
// first appearance and the value of its last. Assigning them one by one into an ordered object
// compares each key with every earlier one, which is quadratic in their count; here repeated keys
// are found through a hash keyed per process, so keys chosen to collide do not slow it either.
// The members are moved from.
Json objectOfMembers(std::span<Member> members);

} // namespace tandrel::json
