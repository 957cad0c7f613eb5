#pragma once

#include "core/telemetry/SpanExporter.h"

#include <QByteArray>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tandrel {

struct OtlpHttpExporterOptions {
    std::string url;        // the collector's traces address, as configured
    std::string authString; // sent as "Authorization: Basic <authString>"; never logged
    std::chrono::milliseconds timeout{10000};
    // Transient failures (refused or cut connections, time-outs, answers 429, 502, 503 and 504)
    // are tried again after retryDelay, then twice that, ..., never waiting longer than
    // maxRetryDelay (nor than a Retry-After the collector names, within the same bound).
    int maxRetries = 4;
    std::chrono::milliseconds retryDelay{1000};
    std::chrono::milliseconds maxRetryDelay{8000};
};

// Posts spans as one protobuf ExportTraceServiceRequest per batch, encoded on a worker thread. The
// request runs on the event loop without blocking it and gives up after the time-out; a transient failure gets a few more
// tries, and any other answer but 200 fails the batch (the processor drops it). The log names
// the collector by host and port only. Needs the event loop of the thread that made it.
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
    QCoro::Task<void> encodeAndPost(std::vector<FinishedSpan> spans, std::function<void(ExportResult)> done);
    void post(QByteArray body, std::size_t count, int attempt, std::function<void(ExportResult)> done);
    std::string collector() const;
    OtlpHttpExporterOptions options_;
    std::unique_ptr<Client> client_;
    // Gone with the exporter: an encoding that finishes later posts nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The wait before try `attempt` + 1 (from 0): retryDelay doubled per try, or longer when the
// collector's Retry-After asks, never past maxRetryDelay.
std::chrono::milliseconds otlpRetryWait(const OtlpHttpExporterOptions& options, int attempt,
                                        const QByteArray& retryAfter);

// The request body for these spans; spans of one origin share a resource and scope entry. Texts
// that are not valid UTF-8 have their bad bytes replaced, since a collector refuses the whole
// request over one of them.
std::string encodeExportTraceRequest(const std::vector<FinishedSpan>& spans);

} // namespace tandrel
