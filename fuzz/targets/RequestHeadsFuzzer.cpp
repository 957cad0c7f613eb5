// The bytes a test peer has buffered on a connection, as its shared reader takes them: where the
// head ends (a line may end in CRLF or a bare LF), then the head itself and whether the client
// keeps the connection. Nothing past the buffer is read, and the end found is the first one. The
// same head is read as an upstream's answer too, as the account relay reads one.

#include "FuzzSupport.h"

#include "peers/RequestHead.h"

#include <string>

using namespace tandrel;
using fuzz::require;

namespace {

// The first empty line, found the plain way: a line feed followed by one, or by CR and one.
std::size_t firstEmptyLine(std::string_view text)
{
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
        if (text.substr(at + 1, 1) == "\n" || text.substr(at + 1, 2) == "\r\n")
            return at;
    }
    return std::string_view::npos;
}

bool anyBareLineFeed(std::string_view text)
{
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
        if (at == 0 || text[at - 1] != '\r')
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = fuzz::textOf(data, size);
    const std::string shown(text.substr(0, 200));
    const auto end = peers::findHeadEnd(text);
    const std::size_t expected = firstEmptyLine(text);
    require(end.has_value() == (expected != std::string_view::npos), "a head end found where none is, or missed",
            shown);
    if (!end)
        return 0;
    require(end->length == expected, "not the first empty line", shown);
    require(end->taken <= text.size() && text[end->taken - 1] == '\n', "the head takes bytes past its blank line",
            shown);
    const std::string_view ending = text.substr(end->length, end->taken - end->length);
    require(ending == "\n\n" || ending == "\n\r\n", "the head does not end in its blank line", shown);
    require(end->bareLineFeeds == anyBareLineFeed(text.substr(0, end->taken)), "bare line feeds miscounted", shown);

    const auto answer = peers::readAnswerHead(text.substr(0, end->length));
    require(!answer.fault.empty()
                || (answer.statusLine.rfind("HTTP/", 0) == 0 && answer.status >= 0 && answer.status <= 999),
            "an answer's head read without a version or a status of three digits", shown);

    const auto head = peers::readRequestHead(text.substr(0, end->length));
    const bool keeps = head.keepsConnection();
    if (!head.fault.empty())
        return 0;
    require(!head.method.empty() && !head.target.empty(), "a head read without a method or a target", shown);
    require(head.version.rfind("HTTP/", 0) == 0, "a head read without an HTTP version", shown);
    require(!keeps || head.version == "HTTP/1.1", "a connection kept for another version than HTTP/1.1", shown);
    return 0;
}
