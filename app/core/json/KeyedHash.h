#pragma once

#include <cstdint>
#include <string_view>

namespace tandrel::json {

// SipHash-2-4 of `data` under a key drawn at random when the process first hashes. The
// standard library's string hash has a fixed seed, so a peer can choose keys that all land in one
// slot and turn every lookup into a walk of the whole table; under a secret key it cannot.
std::uint64_t keyedHash(std::string_view data);

// SipHash-2-4 under the given key, for checks against the published test values.
std::uint64_t sipHash24(std::uint64_t key0, std::uint64_t key1, std::string_view data);

// For the standard unordered containers whose keys come from outside.
struct KeyedStringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view data) const { return static_cast<std::size_t>(keyedHash(data)); }
};

} // namespace tandrel::json
