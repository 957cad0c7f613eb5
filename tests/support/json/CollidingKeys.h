#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tandrel::test {

// Object keys that all share one value of the standard library's string hash, as a peer that
// wants to stall a hash table would choose them. libstdc++ hashes with a murmur form under a fixed
// seed whose every step can be undone, so for any first half of a 16-byte key the second half that
// gives a chosen hash can be computed. A key is kept when that half is ASCII, so the key is valid
// UTF-8 (written with escapes where it is a control character). Empty when this standard library
// hashes otherwise.
inline std::optional<std::vector<std::string>> keysSharingOneStandardHash(std::size_t count)
{
    constexpr std::uint64_t mul = 0xc6a4a7935bd1e995ULL;
    constexpr std::uint64_t seed = 0xc70f6907ULL;
    constexpr std::uint64_t target = 0x5eed5eed5eed5eedULL;
    std::uint64_t inverse = mul; // Newton's iteration: mul * inverse == 1 modulo 2^64
    for (int i = 0; i < 6; ++i)
        inverse *= 2 - mul * inverse;
    const auto shiftMix = [](std::uint64_t v) { return v ^ (v >> 47); };
    const auto load = [](const char* bytes) {
        std::uint64_t v = 0;
        for (int i = 7; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(bytes[i]);
        return v;
    };
    const std::uint64_t h0 = seed ^ (16 * mul);
    const std::uint64_t h2 = shiftMix(shiftMix(target) * inverse);

    std::vector<std::string> keys;
    keys.reserve(count);
    char first[9];
    for (std::uint32_t n = 0; keys.size() < count && n != UINT32_MAX; ++n) {
        std::snprintf(first, sizeof first, "%08x", n);
        const std::uint64_t h1 = (h0 ^ (shiftMix(load(first) * mul) * mul)) * mul;
        const std::uint64_t second = shiftMix(((h2 * inverse) ^ h1) * inverse) * inverse;
        if (second & 0x8080808080808080ULL)
            continue;
        std::string key(first, 8);
        for (int i = 0; i < 8; ++i)
            key.push_back(static_cast<char>((second >> (8 * i)) & 0xff));
        if (std::hash<std::string_view>{}(key) != target)
            return std::nullopt;
        keys.push_back(std::move(key));
    }
    return keys;
}

// A JSON string of the key, escaped as JSON needs.
inline std::string jsonString(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[7];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// {"<key0>":0,"<key1>":1,...}
inline std::string objectOfKeys(const std::vector<std::string>& keys)
{
    std::string text = "{";
    for (std::size_t i = 0; i < keys.size(); ++i)
        text += (i ? "," : "") + jsonString(keys[i]) + ":" + std::to_string(i);
    return text + "}";
}

} // namespace tandrel::test
