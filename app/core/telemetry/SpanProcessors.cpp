/*
 * Implements two span processors over a SpanExporter: the simple one exports each span as it ends,
 * the batch one queues spans and sends them in bounded batches. The batch processor keeps its
 * queue and flags in a shared State, and export callbacks hold only a weak reference to it, so a
 * callback that comes after destruction does nothing. Exports start when a full batch is waiting,
 * on a timer tick, or on forceFlush; the exporting flag keeps one in flight at a time, and each
 * completion decides whether the next batch goes at once.
 */
#include "SpanProcessors.h"

#include "core/errors/AppError.h"
#include "core/log/LogService.h"

#include <QTimer>

#include <algorithm>
#include <exception>
#include <iterator>

namespace tandrel {

SimpleSpanProcessor::SimpleSpanProcessor(std::shared_ptr<SpanExporter> exporter) : exporter_(std::move(exporter)) {}

void SimpleSpanProcessor::onEnd(const FinishedSpan& span)
{
    if (shutDown_ || !exporter_)
        return;
    try {
        // Each span goes out alone and its result is ignored; only a thrown exception is noticed,
        // and it is logged.
        exporter_->exportSpans({span}, [](ExportResult) {});
    } catch (...) {
        LogService::w("Span export failed", errorText(std::current_exception()));
    }
}

void SimpleSpanProcessor::shutdown()
{
    if (shutDown_)
        return;
    shutDown_ = true;
    if (exporter_)
        exporter_->shutdown();
}

// Lives as long as an export may still call back, so a callback after the processor is gone
// finds nothing to do instead of freed memory.
struct BatchSpanProcessor::State : std::enable_shared_from_this<State> {
    std::shared_ptr<SpanExporter> exporter;
    BatchSpanProcessorOptions options;
    std::deque<FinishedSpan> queue;
    std::uint64_t dropped = 0;
    bool dropping = false; // between the first drop and the next export, so the log is not flooded
    bool exporting = false;
    bool flushing = false;
    bool shutDown = false;

    void exportNext()
    {
        if (exporting || queue.empty())
            return;
        // At most one batch is taken, and the max with 1 keeps a zero batch size from taking
        // nothing. With 1300 queued and a batch size of 512, 512 go and 788 stay.
        const auto count = std::min(queue.size(), std::max<std::size_t>(options.maxExportBatchSize, 1));
        std::vector<FinishedSpan> batch;
        batch.reserve(count);
        std::move(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(count), std::back_inserter(batch));
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(count));
        // A new export re-arms the drop warning, so the next overflow is logged again.
        dropping = false;
        exporting = true;
        std::weak_ptr<State> weak = weak_from_this();
        // This may run before exportSpans returns, which is why exporting is set first.
        auto done = [weak](ExportResult result) {
            auto self = weak.lock();
            if (!self)
                return;
            self->exporting = false;
            if (result == ExportResult::failure)
                LogService::w("Trace export failed; the batch is dropped");
            // Outside a flush, the next batch goes at once only when a full one is already
            // waiting; a partial batch waits for the timer.
            if (self->queue.empty())
                self->flushing = false;
            else if (self->flushing || self->queue.size() >= self->options.maxExportBatchSize)
                self->exportNext();
        };
        try {
            exporter->exportSpans(std::move(batch), done);
        } catch (...) {
            LogService::w("Span export failed", errorText(std::current_exception()));
            exporting = false;
        }
    }
};

BatchSpanProcessor::BatchSpanProcessor(std::shared_ptr<SpanExporter> exporter, BatchSpanProcessorOptions options)
    : exporter_(std::move(exporter)), options_(options), state_(std::make_shared<State>())
{
    state_->exporter = exporter_;
    state_->options = options_;
    // Without the timer, batches go only when full, when flushed, or when exportDue is called.
    if (options_.startTimer && options_.scheduleDelay.count() > 0) {
        timer_ = std::make_unique<QTimer>();
        timer_->setInterval(options_.scheduleDelay);
        QObject::connect(timer_.get(), &QTimer::timeout, [this] { exportDue(); });
        timer_->start();
    }
}

BatchSpanProcessor::~BatchSpanProcessor()
{
    if (timer_)
        timer_->stop();
}

void BatchSpanProcessor::onEnd(const FinishedSpan& span)
{
    auto& s = *state_;
    if (s.shutDown)
        return;
    // At maxQueueSize the new span is dropped and counted, and the warning is logged once per run
    // of drops.
    if (s.queue.size() >= options_.maxQueueSize) {
        ++s.dropped;
        if (!s.dropping)
            LogService::w("Trace queue full: dropping spans until the collector catches up");
        s.dropping = true;
        return;
    }
    s.queue.push_back(span);
    // Reaching the batch size starts an export at once instead of waiting for the timer.
    if (s.queue.size() >= options_.maxExportBatchSize)
        s.exportNext();
}

void BatchSpanProcessor::exportDue()
{
    state_->exportNext();
}

void BatchSpanProcessor::forceFlush()
{
    if (state_->queue.empty())
        return;
    state_->flushing = true;
    state_->exportNext();
}

void BatchSpanProcessor::shutdown()
{
    if (state_->shutDown)
        return;
    // Flushes first: batches already queued still go out through the completion chain, since
    // exportNext ignores shutDown; only new spans are refused.
    forceFlush();
    if (timer_)
        timer_->stop();
    state_->shutDown = true;
}

bool BatchSpanProcessor::isIdle() const
{
    // A batch already taken from the queue keeps the processor busy until its callback runs.
    return state_->queue.empty() && !state_->exporting;
}

std::size_t BatchSpanProcessor::queuedCount() const
{
    return state_->queue.size();
}

std::uint64_t BatchSpanProcessor::droppedCount() const
{
    return state_->dropped;
}

bool BatchSpanProcessor::isExporting() const
{
    return state_->exporting;
}

} // namespace tandrel
