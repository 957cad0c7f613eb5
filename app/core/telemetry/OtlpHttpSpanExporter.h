#pragma once

#include "core/telemetry/SpanExporter.h"

#include <QByteArray>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tandrel {

struct OtlpHttpExporterOptions {
    std::string url;        // the collector's traces address, as configured
    std::string authString; // sent as "Authorization: Basic <authString>"; never logged
    std::chrono::milliseconds timeout{10000};
    // Answers 429, 502, 503 and 504 are tried again after retryDelay, then twice that, ...
    int maxRetries = 2;
    std::chrono::milliseconds retryDelay{1000};
};

// Posts spans as one protobuf ExportTraceServiceRequest per batch. The request runs on the event
// loop without blocking it and gives up after the time-out; a collector that asks for a retry
// gets a few more tries, and any other answer but 200 fails the batch (the processor drops it). Needs the event loop of the thread that made it.
class OtlpHttpSpanExporter : public SpanExporter {
public:
    explicit OtlpHttpSpanExporter(OtlpHttpExporterOptions options);
    ~OtlpHttpSpanExporter() override;

    void exportSpans(std::vector<FinishedSpan> spans, std::function<void(ExportResult)> done) override;
    void shutdown() override;

    const std::string& url() const { return options_.url; }
    std::chrono::milliseconds timeout() const { return options_.timeout; }

private:
    class Client;
    void post(QByteArray body, std::size_t count, int attempt, std::function<void(ExportResult)> done);
    OtlpHttpExporterOptions options_;
    std::unique_ptr<Client> client_;
};

// The request body for these spans; spans of one origin share a resource and scope entry.
std::string encodeExportTraceRequest(const std::vector<FinishedSpan>& spans);

} // namespace tandrel
