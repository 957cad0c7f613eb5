#pragma once

#include "core/json/Json.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tandrel {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// Header names compare without regard to case, as HTTP says.
bool sameHeaderName(const std::string& a, const std::string& b);
// Sets the header, replacing every entry of the same name in any case.
void setHeader(HttpHeaders& headers, const std::string& name, const std::string& value);
const std::string* findHeader(const HttpHeaders& headers, const std::string& name);

// One request before the client sends it. `path` is already percent-encoded (see
// encodePathSegment); query values are plain text and are encoded when the URL is built.
struct HttpRequest {
    std::string method = "GET";
    std::string path;
    std::vector<std::pair<std::string, std::string>> query;
    HttpHeaders headers;
    std::optional<Json> body;

    // "GET /users/me": how errors name the request (no query, headers or body).
    std::string route() const { return method + " " + path; }
};

struct HttpResponse {
    int status = 0;
    Json body; // decoded JSON; null for an empty body
    std::string statusText;          // the reason phrase ("OK")
    HttpHeaders headers;             // as received
    std::vector<std::string> redirects; // the locations followed on the way, in order
};

// A text as one query value (or segment): everything but letters, digits, "-", "_", "." and "~"
// is escaped, so "/", "?", "#", "&", "=" and "%" stay inside it.
std::string percentEncode(const std::string& text);

// A text as one path segment. "", "." and ".." would change the route whatever the escaping
// (Qt resolves dot segments before sending), so they raise ArgumentError naming `what`.
std::string pathSegment(const std::string& text, const std::string& what);

} // namespace tandrel
