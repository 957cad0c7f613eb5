/*
 * Runs a crash-report peer for tests on top of peers::PeerHttpServer. Each request is recorded
 * with its method, path, headers and body. The body is parsed as an envelope: a JSON header line,
 * then items that each have a JSON header line and a payload. The payload is sized by "length" or
 * ends at the next newline. The listener is then called and a raw HTTP/1.1 reply is written from
 * the current PeerAnswer. Server holds the answer, the log and the listener; CrashPeer's methods
 * only read or replace them, so setAnswer and onEnvelope affect the requests that follow.
 */
#include "CrashPeer.h"

#include "peers/PeerHttpServer.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace tandrel::crashpeer {

namespace {

// Compares header names without regard to case; the four-iterator std::equal also checks lengths,
// so "Host" never matches "Hosts".
bool sameName(const std::string& a, const std::string& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Reason phrase for the status line; a status not listed, such as 503, goes out as "503 Status".
const char* reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 413: return "Content Too Large";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// One line from `at`; false at the end of the text.
bool nextLine(const std::string& text, std::size_t& at, std::string& line)
{
    // A last line without '\n' is still returned and moves at to text.size(). For "a\nb" the calls
    // give "a" (at=2), then "b" (at=3), then false.
    if (at >= text.size())
        return false;
    const auto end = text.find('\n', at);
    line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    return true;
}

} // namespace

std::optional<std::string> ReceivedEnvelope::headerValue(const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (sameName(key, name))
            return value;
    return std::nullopt;
}

std::optional<std::pair<Json, std::vector<EnvelopeItem>>> decodeEnvelope(const std::string& body)
{
    std::size_t at = 0;
    std::string line;
    // An empty body, or a first line that is not a JSON object, makes the whole body undecodable.
    if (!nextLine(body, at, line))
        return std::nullopt;
    auto header = json::tryParse(line);
    if (!header || !header->is_object())
        return std::nullopt;
    std::vector<EnvelopeItem> items;
    while (nextLine(body, at, line)) {
        // Blank lines between items are skipped, so a newline after the last item adds no empty
        // item.
        if (line.empty())
            continue;
        auto itemHeader = json::tryParse(line);
        if (!itemHeader || !itemHeader->is_object())
            return std::nullopt;
        std::string payload;
        // With an unsigned "length" the payload is exactly n bytes and may hold newlines. A
        // missing, negative or non-numeric length falls back to a payload that ends at the next
        // newline.
        if (auto length = itemHeader->find("length"); length != itemHeader->end() && length->is_number_unsigned()) {
            const auto n = length->get<std::size_t>();
            // Compared with what is left, so a length near the largest number cannot wrap past it.
            if (n > body.size() - at)
                return std::nullopt;
            payload = body.substr(at, n);
            at += n;
            // Skips the newline after a sized payload, so the next item header starts at the
            // beginning of a line.
            if (at < body.size() && body[at] == '\n')
                ++at;
        } else {
            nextLine(body, at, payload);
        }
        // A payload that is not JSON is kept as null, and the envelope still counts as decoded.
        items.push_back(EnvelopeItem{*itemHeader, json::tryParse(payload).value_or(Json())});
    }
    return std::make_pair(*header, std::move(items));
}

class CrashPeer::Server {
public:
    PeerAnswer answer;
    std::vector<ReceivedEnvelope> log;
    std::function<void(const ReceivedEnvelope&)> listener;
    // Last: it goes first, before what its requests are answered from.
    peers::PeerHttpServer http;

    explicit Server(std::uint16_t port)
        : http("the crash peer", port, peers::bodyBound::crashReports,
               [this](const peers::PeerRequest& request, const peers::PeerResponder& responder) {
                   receive(request, responder);
               })
    {
    }

private:
    void receive(const peers::PeerRequest& request, const peers::PeerResponder& responder)
    {
        ReceivedEnvelope recorded;
        // Any method other than POST is recorded as "OTHER".
        recorded.method = request.method == "POST" ? "POST" : "OTHER";
        recorded.path = request.path();
        recorded.headers = request.headers;
        recorded.body = request.body;
        if (auto decoded = decodeEnvelope(recorded.body)) {
            recorded.decoded = true;
            recorded.header = std::move(decoded->first);
            recorded.items = std::move(decoded->second);
        }
        log.push_back(recorded);
        // The listener sees the copy stored in the log, before any reply is sent, and is called
        // even when neverAnswer holds.
        if (listener)
            listener(log.back());

        // The request is left unanswered, and receive keeps nothing with which to answer it later.
        if (answer.neverAnswer)
            return;
        // The service refuses what it cannot read, whatever it would answer otherwise.
        const PeerAnswer now = recorded.decoded ? answer : PeerAnswer{400};
        QByteArray body;
        // A 200 body echoes the envelope header's event_id, or an empty id when that is missing or
        // not a string.
        if (now.status == 200) {
            std::string id = recorded.decoded && recorded.header.contains("event_id") && recorded.header["event_id"].is_string()
                                 ? recorded.header["event_id"].get<std::string>()
                                 : std::string();
            body = QByteArray::fromStdString(json::dumpSafe(Json{{"id", id}}));
        }
        // Other statuses, such as 429 or 500, go out with an empty body and Content-Length 0.
        if (now.status == 400)
            body = R"({"detail":"invalid envelope"})";
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(now.status) + " " + reason(now.status) + "\r\n";
        reply += "Content-Type: application/json\r\n";
        // retryAfterText wins over retryAfterSeconds; with neither set, no Retry-After header is
        // sent.
        if (!now.retryAfterText.empty())
            reply += "Retry-After: " + QByteArray::fromStdString(now.retryAfterText) + "\r\n";
        else if (now.retryAfterSeconds)
            reply += "Retry-After: " + QByteArray::number(*now.retryAfterSeconds) + "\r\n";
        reply += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        responder.answer(reply, body);
    }
};

CrashPeer::CrashPeer(std::uint16_t port) : server_(std::make_unique<Server>(port)) {}

CrashPeer::~CrashPeer() = default;

std::uint16_t CrashPeer::port() const
{
    return server_->http.port();
}

std::string CrashPeer::dsn(const std::string& publicKey, const std::string& projectId) const
{
    return "http://" + publicKey + "@127.0.0.1:" + std::to_string(port()) + "/" + projectId;
}

void CrashPeer::setAnswer(PeerAnswer answer)
{
    // Applies to every request that arrives after this call; replies already sent are not
    // affected.
    server_->answer = answer;
}

const std::vector<ReceivedEnvelope>& CrashPeer::envelopes() const
{
    return server_->log;
}

std::vector<Json> CrashPeer::events() const
{
    std::vector<Json> out;
    // Envelopes that failed to decode have no items. An item whose header has no "type" is
    // skipped, and a non-JSON event payload is returned as null.
    for (const auto& envelope : server_->log)
        for (const auto& item : envelope.items)
            if (item.header.value("type", std::string()) == "event")
                out.push_back(item.payload);
    return out;
}

void CrashPeer::onEnvelope(std::function<void(const ReceivedEnvelope&)> listener)
{
    // There is one listener: a new call replaces the previous one, and an empty function turns it
    // off.
    server_->listener = std::move(listener);
}

} // namespace tandrel::crashpeer
