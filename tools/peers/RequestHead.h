#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tandrel::peers {

// The head of an HTTP/1.1 request (what comes before the blank line), read as a server must by a
// peer that reads its own requests: anything malformed is a fault that refuses the request with
// 400, never a guess, a wrapped number or an exception.
struct RequestHead {
    std::string method;
    std::string target; // path and query as sent
    std::string version; // "HTTP/1.1"
    std::vector<std::pair<std::string, std::string>> headers; // as sent, name and value trimmed
    std::size_t contentLength = 0;
    std::string fault; // why the head does not read; empty when it does

    std::optional<std::string> header(std::string_view name) const; // any case
    // Whether the client keeps the connection for a next request: an HTTP/1.1 request that does
    // not ask to close it. An HTTP/1.0 client's keep-alive is not taken up.
    bool keepsConnection() const;
};

RequestHead readRequestHead(std::string_view head);

// The head of an answer from another server, for a peer that relays it: its status line and its
// header lines, read as strictly as a request's.
struct AnswerHead {
    std::string statusLine; // "HTTP/1.1 200 OK"
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers; // as sent, name and value trimmed
    std::string fault; // why the head does not read; empty when it does
};

AnswerHead readAnswerHead(std::string_view head);

// The header lines that follow a head's first line, added to `headers`; why one does not read (a
// line folded onto the one before, or one without a name), or nothing.
std::optional<std::string> readHeaderLines(std::string_view lines,
                                           std::vector<std::pair<std::string, std::string>>& headers);

// Where the head at the start of `buffered` ends: its length without the blank line, and how many
// bytes it takes with it. A line may end in CRLF or in a bare LF, as a recipient may take it.
// Nothing while no blank line has come.
struct HeadEnd {
    std::size_t length = 0;
    std::size_t taken = 0;
    bool bareLineFeeds = false; // some line ends in a bare LF
};
std::optional<HeadEnd> findHeadEnd(std::string_view buffered);

// Header names match in any case.
bool sameHeaderName(std::string_view a, std::string_view b);

// The members of a list-valued header ("keep-alive, close", "gzip, chunked"), each trimmed, in
// their order; one for every comma and one more, empty ones kept.
std::vector<std::string_view> listMembers(std::string_view value);

// The value of the first header named `name`, in any case.
std::optional<std::string> headerValue(const std::vector<std::pair<std::string, std::string>>& headers,
                                       std::string_view name);

// A Content-Length value: digits only, of a number up to 2^63 - 1 (what a server's signed length
// holds). Nothing for a sign, a blank, a fraction, a list or a number past it.
std::optional<std::size_t> readContentLength(std::string_view value);

// Why the Content-Length headers among `headers` give no one length (a value that is none, or two
// that differ); nothing when they give one or there is none.
std::optional<std::string> contentLengthFault(const std::vector<std::pair<std::string, std::string>>& headers);

} // namespace tandrel::peers
