#pragma once

#include "core/telemetry/SpanExporter.h"

#include <iosfwd>
#include <mutex>
#include <string>
#include <vector>

namespace tandrel {

// Writes each span as one JSON line (to standard output unless told otherwise).
class ConsoleSpanExporter : public SpanExporter {
public:
    ConsoleSpanExporter();
    explicit ConsoleSpanExporter(std::ostream& out);

    void exportSpans(std::vector<FinishedSpan> spans, std::function<void(ExportResult)> done) override;

private:
    std::ostream* out_;
};

// Keeps every exported span, for tests.
class InMemorySpanExporter : public SpanExporter {
public:
    void exportSpans(std::vector<FinishedSpan> spans, std::function<void(ExportResult)> done) override;

    std::vector<FinishedSpan> spans() const;
    // How many exportSpans calls there were and how big each was.
    std::vector<std::size_t> batchSizes() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<FinishedSpan> spans_;
    std::vector<std::size_t> batches_;
};

// One span as the console shows it (ids in hex, times in nanoseconds since the epoch).
std::string spanJsonLine(const FinishedSpan& span);

} // namespace tandrel
