#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tandrel {

// The length of the well-formed UTF-8 character at the start of `text` (no overlong forms,
// surrogates or values past U+10FFFF); 0 when it starts with a broken one or is empty.
std::size_t utf8CharacterLength(std::string_view text);

// True when every byte belongs to a well-formed UTF-8 character.
bool isValidUtf8(std::string_view text);

// The text with each broken byte replaced by U+FFFD; well-formed text comes back unchanged.
std::string replaceInvalidUtf8(std::string_view text);

// Cuts a UTF-8 text to at most `maxBytes` without splitting a character.
std::string truncateUtf8(std::string text, std::size_t maxBytes);

} // namespace tandrel
