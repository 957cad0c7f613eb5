#pragma once

#include "core/telemetry/SpanExporter.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

class QTimer;

namespace tandrel {

// Hands each span to its exporter as it ends.
class SimpleSpanProcessor : public SpanProcessor {
public:
    explicit SimpleSpanProcessor(std::shared_ptr<SpanExporter> exporter);

    void onEnd(const FinishedSpan& span) override;
    void shutdown() override;

    const std::shared_ptr<SpanExporter>& exporter() const { return exporter_; }

private:
    std::shared_ptr<SpanExporter> exporter_;
    bool shutDown_ = false;
};

struct BatchSpanProcessorOptions {
    std::size_t maxQueueSize = 2048;
    std::size_t maxExportBatchSize = 512;
    std::chrono::milliseconds scheduleDelay{5000};
    // Off in tests, which call exportDue() themselves.
    bool startTimer = true;
};

// Queues ended spans and exports them in batches: when a full batch is waiting, and on every
// tick of its timer. A full queue drops new spans instead of holding up the caller, and only
// one export runs at a time, so a slow collector costs queue room, never the event loop.
class BatchSpanProcessor : public SpanProcessor {
public:
    BatchSpanProcessor(std::shared_ptr<SpanExporter> exporter, BatchSpanProcessorOptions options = {});
    ~BatchSpanProcessor() override;

    void onEnd(const FinishedSpan& span) override;
    // Sends everything queued, batch after batch.
    void forceFlush() override;
    void shutdown() override;

    // What the timer does: send one batch of what is queued.
    void exportDue();
    bool isIdle() const override;

    std::size_t queuedCount() const;
    std::uint64_t droppedCount() const;
    bool isExporting() const;
    const BatchSpanProcessorOptions& options() const { return options_; }
    const std::shared_ptr<SpanExporter>& exporter() const { return exporter_; }

private:
    struct State;
    void exportNext();

    std::shared_ptr<SpanExporter> exporter_;
    BatchSpanProcessorOptions options_;
    std::shared_ptr<State> state_;
    std::unique_ptr<QTimer> timer_;
};

} // namespace tandrel
