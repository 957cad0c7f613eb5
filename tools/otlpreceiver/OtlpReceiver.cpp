/*
 * Decodes OTLP trace export bodies into FinishedSpan records and serves them as a local trace
 * collector. Server wraps a PeerHttpServer whose handler is receive. For each request, receive
 * records it with its decoded spans, calls the listener, and takes the answer from the scripted
 * queue or else the standing answer. It then writes the HTTP reply. The public methods only read
 * or replace Server's fields, so requests() and spans() reflect the log as it grows.
 */
#include "OtlpReceiver.h"

#include "peers/PeerHttpServer.h"

#include "otlp_trace.pb.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <stdexcept>

namespace tandrel::otlpreceiver {

namespace pb = ::tandrel::otlp::v1;

namespace {

// Case-insensitive and length-checked by the four-iterator std::equal, so "content-type" matches
// "Content-Type" but "Content" does not.
bool sameName(const std::string& a, const std::string& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Arrays become lists of strings, and a non-string item gives an empty string. Any other case,
// including an unset value, becomes monostate.
SpanAttributeValue readValue(const pb::AnyValue& value)
{
    switch (value.value_case()) {
    case pb::AnyValue::kStringValue: return value.string_value();
    case pb::AnyValue::kBoolValue: return value.bool_value();
    case pb::AnyValue::kIntValue: return static_cast<std::int64_t>(value.int_value());
    case pb::AnyValue::kDoubleValue: return value.double_value();
    case pb::AnyValue::kArrayValue: {
        std::vector<std::string> texts;
        for (const auto& item : value.array_value().values())
            texts.push_back(item.string_value());
        return texts;
    }
    default: return std::monostate{};
    }
}

// Keeps the sent order and any duplicate keys.
template <class Repeated>
SpanAttributes readAttributes(const Repeated& attributes)
{
    SpanAttributes out;
    for (const auto& entry : attributes)
        out.emplace_back(entry.key(), readValue(entry.value()));
    return out;
}

// Wrong-sized ids are kept as zeros: the test then sees them, the receiver does not fail.
template <std::size_t N>
std::array<std::uint8_t, N> readId(const std::string& bytes)
{
    // A 15-byte trace id yields 16 zero bytes.
    std::array<std::uint8_t, N> id{};
    if (bytes.size() == N)
        std::memcpy(id.data(), bytes.data(), N);
    return id;
}

// Any status not listed gets the generic phrase "Status".
const char* reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace

// With duplicate headers, the first one sent wins.
std::optional<std::string> ReceivedRequest::header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (sameName(key, name))
            return value;
    return std::nullopt;
}

// Only a parse failure gives nullopt. An empty body parses as a request with no spans, so it
// yields an empty vector and is treated as decoded.
std::optional<std::vector<FinishedSpan>> decodeExportTraceRequest(const std::string& body)
{
    pb::ExportTraceServiceRequest request;
    if (!request.ParseFromString(body))
        return std::nullopt;
    std::vector<FinishedSpan> out;
    for (const auto& resourceSpans : request.resource_spans()) {
        for (const auto& scopeSpans : resourceSpans.scope_spans()) {
            // One origin is built per scope group and shared by each span in it.
            auto origin = std::make_shared<SpanOrigin>(SpanOrigin{readAttributes(resourceSpans.resource().attributes()),
                                                                  scopeSpans.scope().name(), scopeSpans.scope().version()});
            for (const auto& span : scopeSpans.spans()) {
                FinishedSpan s;
                s.traceId = readId<16>(span.trace_id());
                s.spanId = readId<8>(span.span_id());
                // An absent parent stays unset, marking a root span; a present one of the wrong
                // size becomes zeros.
                if (!span.parent_span_id().empty())
                    s.parentSpanId = readId<8>(span.parent_span_id());
                s.name = span.name();
                // Kind and status are cast by their numeric values, so these enums must keep the
                // protobuf numbers.
                s.kind = static_cast<SpanKind>(static_cast<int>(span.kind()));
                s.startUnixNano = span.start_time_unix_nano();
                s.endUnixNano = span.end_time_unix_nano();
                s.attributes = readAttributes(span.attributes());
                s.droppedAttributes = span.dropped_attributes_count();
                for (const auto& event : span.events())
                    s.events.push_back(SpanEvent{event.name(), event.time_unix_nano(), readAttributes(event.attributes())});
                s.droppedEvents = span.dropped_events_count();
                s.status = static_cast<SpanStatusCode>(static_cast<int>(span.status().code()));
                s.statusMessage = span.status().message();
                s.origin = origin;
                out.push_back(std::move(s));
            }
        }
    }
    return out;
}

class OtlpReceiver::Server {
public:
    ReceiverAnswer answer;
    std::deque<ReceiverAnswer> scripted;
    std::vector<ReceivedRequest> log;
    std::function<void(const ReceivedRequest&)> listener;
    // Last: it goes first, before what its requests are answered from.
    peers::PeerHttpServer http;

    explicit Server(std::uint16_t port)
        : http("the OTLP receiver", port, peers::bodyBound::traces,
               [this](const peers::PeerRequest& request, const peers::PeerResponder& responder) {
                   receive(request, responder);
               })
    {
    }

private:
    void receive(const peers::PeerRequest& request, const peers::PeerResponder& responder)
    {
        ReceivedRequest recorded;
        // Every method but POST is recorded as "OTHER".
        recorded.method = request.method == "POST" ? "POST" : "OTHER";
        recorded.path = request.path();
        recorded.headers = request.headers;
        recorded.body = request.body;
        if (auto spans = decodeExportTraceRequest(recorded.body)) {
            recorded.decoded = true;
            recorded.spans = std::move(*spans);
        }
        // Requests are logged before any answer, so silent and refused requests appear too. The
        // listener gets the log's last element, which may move once another request is logged.
        log.push_back(recorded);
        if (listener)
            listener(log.back());

        // Each request uses up one scripted answer, even an undecodable one. neverAnswer is
        // checked before the decode rule, so silence wins over 400.
        ReceiverAnswer now = answer;
        if (!scripted.empty()) {
            now = scripted.front();
            scripted.pop_front();
        }
        if (now.neverAnswer)
            return;
        // A collector refuses what it cannot decode, whatever it would answer otherwise.
        if (!recorded.decoded)
            now = ReceiverAnswer{400};
        QByteArray body;
        // Only 200 carries a body, the serialized empty response; every other status sends
        // Content-Length 0.
        if (now.status == 200) {
            std::string bytes;
            pb::ExportTraceServiceResponse().SerializeToString(&bytes);
            body = QByteArray::fromStdString(bytes);
        }
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(now.status) + " " + reason(now.status) + "\r\n";
        reply += "Content-Type: application/x-protobuf\r\n";
        if (!now.retryAfter.empty())
            reply += "Retry-After: " + QByteArray::fromStdString(now.retryAfter) + "\r\n";
        reply += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        responder.answer(reply, body);
    }
};

OtlpReceiver::OtlpReceiver(std::uint16_t port) : server_(std::make_unique<Server>(port)) {}

OtlpReceiver::~OtlpReceiver() = default;

std::uint16_t OtlpReceiver::port() const
{
    return server_->http.port();
}

std::string OtlpReceiver::tracesUrl() const
{
    return "http://127.0.0.1:" + std::to_string(port()) + "/v1/traces";
}

void OtlpReceiver::setAnswer(ReceiverAnswer answer)
{
    server_->answer = answer;
}

// Replaces any scripted answers still pending rather than appending to them.
void OtlpReceiver::script(std::vector<ReceiverAnswer> answers)
{
    server_->scripted.assign(answers.begin(), answers.end());
}

const std::vector<ReceivedRequest>& OtlpReceiver::requests() const
{
    return server_->log;
}

// Copies are returned; requests that did not decode add nothing.
std::vector<FinishedSpan> OtlpReceiver::spans() const
{
    std::vector<FinishedSpan> out;
    for (const auto& request : server_->log)
        out.insert(out.end(), request.spans.begin(), request.spans.end());
    return out;
}

// Replaces any earlier listener; an empty function stops the calls.
void OtlpReceiver::onRequest(std::function<void(const ReceivedRequest&)> listener)
{
    server_->listener = std::move(listener);
}

} // namespace tandrel::otlpreceiver
