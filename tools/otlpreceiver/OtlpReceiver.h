#pragma once

#include "core/telemetry/SpanData.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tandrel::otlpreceiver {

// How the receiver answers every request from now on.
struct ReceiverAnswer {
    int status = 200;
    bool neverAnswer = false; // keep the connection open and say nothing
    std::string retryAfter;   // sent as the Retry-After header when set
};

struct ReceivedRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers; // as sent
    std::string body;
    bool decoded = false; // the body read as an ExportTraceServiceRequest
    std::vector<FinishedSpan> spans;

    std::optional<std::string> header(const std::string& name) const; // any case
};

// The spans of an ExportTraceServiceRequest body, with their resource and scope as origin;
// nothing when the body is not one.
std::optional<std::vector<FinishedSpan>> decodeExportTraceRequest(const std::string& body);

// A trace collector on 127.0.0.1 for tests: records every request with its headers and decoded
// spans, and answers as told (an empty ExportTraceServiceResponse with 200 by default); a body
// that is no protobuf ExportTraceServiceRequest is answered 400, as a collector does.
class OtlpReceiver {
public:
    // Port 0 picks a free one. Throws std::runtime_error when it cannot listen.
    explicit OtlpReceiver(std::uint16_t port = 0);
    ~OtlpReceiver();

    OtlpReceiver(const OtlpReceiver&) = delete;
    OtlpReceiver& operator=(const OtlpReceiver&) = delete;

    std::uint16_t port() const;
    // "http://127.0.0.1:<port>/v1/traces"
    std::string tracesUrl() const;

    void setAnswer(ReceiverAnswer answer);
    // Answers for the next requests, in order; then the standing answer again.
    void script(std::vector<ReceiverAnswer> answers);

    const std::vector<ReceivedRequest>& requests() const;
    // Every decoded span of every request, in arrival order.
    std::vector<FinishedSpan> spans() const;

    void onRequest(std::function<void(const ReceivedRequest&)> listener);

private:
    class Server;
    std::unique_ptr<Server> server_;
};

} // namespace tandrel::otlpreceiver
