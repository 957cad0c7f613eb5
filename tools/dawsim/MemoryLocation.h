#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tandrel::dawsim {

// One memory location on the main ruler; `end` only for a selection marker.
struct MemoryLocation {
    std::int32_t number = 0;
    std::string name;
    std::int64_t start = 0;
    std::optional<std::int64_t> end;

    bool operator==(const MemoryLocation&) const = default;
};

} // namespace tandrel::dawsim
