/*
 * Parses the raw text of HTTP heads. findHeadEnd finds the blank line in buffered bytes.
 * readRequestHead or readAnswerHead then splits the first line and passes the remaining lines to
 * readHeaderLines, which appends name and value pairs. A malformed head does not throw: it comes
 * back with `fault` filled and the parse stopped at that point, so a caller checks `fault` before
 * trusting the other fields. Every header lookup compares names in any case through
 * sameHeaderName, and the views from listMembers point into the value they were given.
 */
#include "peers/RequestHead.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

namespace tandrel::peers {

// The four-iterator std::equal returns false when the lengths differ, so "Host" never matches
// "Hostname". Each byte passes through unsigned char so that bytes above 127 do not reach tolower
// as negative values.
bool sameHeaderName(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

namespace {

// Only space and tab count as blanks, for trimming and for the fold check in readHeaderLines.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The next line from `at`, without its line end.
std::string_view nextLine(std::string_view text, std::size_t& at)
{
    // On a last line without '\n', find gives npos and min turns it into the size, which leaves
    // `at` one past the end; callers clamp it or test `at < size`. For "a\r\nb" from 0: "a" with
    // at 3, then "b" with at 5.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

// Empty text is refused, and any space, colon or other separator anywhere fails the whole name.
bool isToken(std::string_view text)
{
    // The characters of a method or a header name.
    static constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || kSymbols.find(c) != std::string_view::npos;
    });
}

} // namespace

// "keep-alive, close" gives "keep-alive" and "close"; "a,,b" gives three members, the middle one
// empty; "" gives one empty member.
std::vector<std::string_view> listMembers(std::string_view value)
{
    std::vector<std::string_view> members;
    for (std::size_t start = 0;;) {
        const std::size_t comma = value.find(',', start);
        // When no comma is left, the length is npos, and substr takes the rest.
        members.push_back(trimmed(value.substr(start, comma == std::string_view::npos ? comma : comma - start)));
        if (comma == std::string_view::npos)
            return members;
        start = comma + 1;
    }
}

std::optional<std::string> headerValue(const std::vector<std::pair<std::string, std::string>>& headers,
                                       std::string_view name)
{
    // The first match wins; a later header with the same name is never seen.
    for (const auto& [key, value] : headers)
        if (sameHeaderName(key, name))
            return value;
    return std::nullopt;
}

std::optional<std::string> RequestHead::header(std::string_view name) const
{
    return headerValue(headers, name);
}

bool RequestHead::keepsConnection() const
{
    // Only the exact text "HTTP/1.1" can keep the connection; "HTTP/1.0" or "http/1.1" closes it.
    if (version != "HTTP/1.1")
        return false;
    // Every Connection header is searched, and members match in any case, so "Keep-Alive, CLOSE"
    // closes.
    for (const auto& [name, value] : headers) {
        if (!sameHeaderName(name, "Connection"))
            continue;
        for (const std::string_view option : listMembers(value))
            if (sameHeaderName(option, "close"))
                return false;
    }
    return true;
}

// For "GET / HTTP/1.1\r\n\r\n", the first '\n' is at 15 and is followed by "\r\n", giving length
// 15 and taken 18; the length keeps the line's '\r', which nextLine strips later.
std::optional<HeadEnd> findHeadEnd(std::string_view buffered)
{
    bool bare = false;
    for (std::size_t at = buffered.find('\n'); at != std::string_view::npos; at = buffered.find('\n', at + 1)) {
        // A line feed at the start, or one not preceded by '\r', marks the head as having a bare
        // line feed.
        bare = bare || at == 0 || buffered[at - 1] != '\r';
        std::size_t next = at + 1;
        const bool carriageReturn = next < buffered.size() && buffered[next] == '\r';
        if (carriageReturn)
            ++next;
        // An empty line: the head ends with its line feed.
        if (next < buffered.size() && buffered[next] == '\n')
            return HeadEnd{at, next + 1, bare || !carriageReturn};
    }
    // With no blank line yet there is no result, and each call scans the buffer again from its
    // start.
    return std::nullopt;
}

std::optional<std::size_t> readContentLength(std::string_view value)
{
    // The digit check comes first because from_chars takes a leading '-'. "007" reads as 7, while
    // "", "-0" and "5, 5" give nothing.
    if (value.empty() || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t length = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    // A value beyond the int64 range makes from_chars report an error, which gives nothing rather
    // than a wrapped number.
    if (error != std::errc() || end != value.data() + value.size())
        return std::nullopt;
    return static_cast<std::size_t>(length);
}

std::optional<std::string> contentLengthFault(const std::vector<std::pair<std::string, std::string>>& headers)
{
    std::optional<std::size_t> declared;
    // Repeated equal values, such as two headers of "5", are accepted as one length.
    for (const auto& [name, value] : headers) {
        if (!sameHeaderName(name, "Content-Length"))
            continue;
        const auto length = readContentLength(value);
        if (!length)
            return "the Content-Length is not a whole number of bytes";
        // Two lengths would leave the body's end to whoever reads it.
        if (declared && *declared != *length)
            return "the Content-Length is given twice with different values";
        declared = length;
    }
    return std::nullopt;
}

RequestHead readRequestHead(std::string_view head)
{
    RequestHead read;
    std::size_t at = 0;
    const std::string_view requestLine = nextLine(head, at);
    // The method ends at the first space and the version starts after the last one. In "GET /a?b=1
    // HTTP/1.1" these spaces are at 3 and 10, so the target is the 6 bytes "/a?b=1".
    const std::size_t firstSpace = requestLine.find(' ');
    const std::size_t lastSpace = requestLine.rfind(' ');
    if (firstSpace == std::string_view::npos || lastSpace == firstSpace
        || !isToken(requestLine.substr(0, firstSpace))
        || requestLine.substr(lastSpace + 1).substr(0, 5) != "HTTP/") {
        read.fault = "the request line is not a method, a target and a version";
        return read;
    }
    read.method = std::string(requestLine.substr(0, firstSpace));
    read.version = std::string(requestLine.substr(lastSpace + 1));
    read.target = std::string(requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1));
    // A doubled space, as in "GET  / HTTP/1.1", leaves " /" as the target, and the space in it
    // refuses the request.
    if (read.target.empty() || read.target.find(' ') != std::string::npos) {
        read.fault = "the request line is not a method, a target and a version";
        return read;
    }

    // A head made only of the request line leaves `at` past the end; min turns that into an empty
    // header section.
    if (auto fault = readHeaderLines(head.substr(std::min(at, head.size())), read.headers)) {
        read.fault = std::move(*fault);
        return read;
    }
    if (auto fault = contentLengthFault(read.headers)) {
        read.fault = std::move(*fault);
        return read;
    }
    // The dereference holds because contentLengthFault has already refused a value that is not a
    // number.
    if (const auto length = read.header("Content-Length"))
        read.contentLength = *readContentLength(*length);
    return read;
}

std::optional<std::string> readHeaderLines(std::string_view lines,
                                           std::vector<std::pair<std::string, std::string>>& headers)
{
    std::size_t at = 0;
    while (at < lines.size()) {
        const std::string_view line = nextLine(lines, at);
        // Empty lines are skipped rather than ending the headers.
        if (line.empty())
            continue;
        if (isBlank(line.front()))
            return "a header line is folded onto the one before";
        const std::size_t colon = line.find(':');
        // The name is not trimmed, so "Host : x" fails because of the space before the colon.
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon)))
            return "a header line has no name";
        headers.emplace_back(line.substr(0, colon), trimmed(line.substr(colon + 1)));
    }
    return std::nullopt;
}

AnswerHead readAnswerHead(std::string_view head)
{
    AnswerHead read;
    std::size_t at = 0;
    const std::string_view statusLine = nextLine(head, at);
    // "HTTP/1.1 200 OK": a version, three digits, and a reason that may be empty.
    const std::size_t space = std::min(statusLine.find(' '), statusLine.size());
    const std::string_view code = statusLine.substr(std::min(space + 1, statusLine.size()), 3);
    const bool digits =
        code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
    // The reason may be missing ("HTTP/1.1 200" ends at 12), but a fourth digit, as in "HTTP/1.1
    // 2000", is refused.
    const std::size_t afterCode = space + 4;
    if (statusLine.substr(0, 5) != "HTTP/" || !digits
        || (afterCode < statusLine.size() && statusLine[afterCode] != ' ')) {
        read.fault = "the status line is not a version and a status";
        return read;
    }
    read.statusLine = std::string(statusLine);
    read.status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
    // The status line and status stay set when a header line fails. No Content-Length check runs
    // on an answer.
    if (auto fault = readHeaderLines(head.substr(std::min(at, head.size())), read.headers))
        read.fault = std::move(*fault);
    return read;
}

} // namespace tandrel::peers
