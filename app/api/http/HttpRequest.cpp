/*
 * Header helpers and the percent-encoding behind query values and path segments; a header list
 * keeps its order, and its names compare without regard to case.
 */
#include "HttpRequest.h"

#include "core/errors/AppError.h"

#include <algorithm>

namespace tandrel {

bool sameHeaderName(const std::string& a, const std::string& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Folds ASCII letters only, so other bytes compare as they are; names of different length
        // never match.
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

void setHeader(HttpHeaders& headers, const std::string& name, const std::string& value)
{
    // Every older entry goes, so the header ends up once and last: setting "accept" over "Accept"
    // keeps the new spelling.
    std::erase_if(headers, [&](const auto& entry) { return sameHeaderName(entry.first, name); });
    headers.emplace_back(name, value);
}

const std::string* findHeader(const HttpHeaders& headers, const std::string& name)
{
    for (const auto& [key, value] : headers)
        if (sameHeaderName(key, name))
            return &value;
    return nullptr;
}

std::string percentEncode(const std::string& text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const unsigned char c : text) {
        // Bytes are read unsigned, so a UTF-8 byte such as 0xC3 becomes "%C3" and hex is never
        // indexed out of range; a space gives "%20".
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
                           || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

} // namespace tandrel

namespace tandrel {

std::string pathSegment(const std::string& text, const std::string& what)
{
    if (text.empty() || text == "." || text == "..")
        throw ArgumentError("The " + what + " \"" + text + "\" cannot stand in a path");
    return percentEncode(text);
}

} // namespace tandrel
