#include "JsonTextWriter.h"

namespace tandrel::agents::jsontext {

void appendString(std::string& out, std::string_view text)
{
    // Plain ASCII without quotes, backslashes or control characters is written as it is; the rest
    // (escapes, UTF-8 to check) goes through the JSON library so the text stays the same.
    for (const unsigned char c : text)
        if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') {
            out += json::dumpSafe(Json(std::string(text)));
            return;
        }
    out += '"';
    out += text;
    out += '"';
}

} // namespace tandrel::agents::jsontext
