/*
 * Tests BatchSpanProcessor, which queues finished spans and hands them to a SpanExporter in
 * batches. A batch leaves at once when 512 spans wait, and the rest leave on a timer tick
 * (exportDue). Only one export call is open at a time, so the next batch waits for the previous
 * call's callback. A full queue drops new spans, a failed batch is discarded, and shutdown stops
 * intake. HeldExporter records each call and keeps its callback so the test decides when and how
 * each export ends.
 */
#include "core/telemetry/SpanProcessors.h"
#include "core/telemetry/TraceShutdown.h"
#include "core/telemetry/Tracer.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTimer>

using namespace tandrel;

namespace {

// An exporter that finishes each call only when the test says so, like a collector that is slow.
class HeldExporter : public SpanExporter {
public:
    // Records the batch size and span names, then parks the callback; nothing completes until
    // finish is called.
    void exportSpans(std::vector<FinishedSpan> spans, std::function<void(ExportResult)> done) override
    {
        batches.push_back(spans.size());
        for (auto& span : spans)
            names.push_back(span.name);
        pending.push_back(std::move(done));
    }

    // Finishes the oldest call still open.
    void finish(ExportResult result = ExportResult::success)
    {
        // An ASSERT in a void function ends only finish itself, marking the test failed.
        ASSERT_FALSE(pending.empty());
        // The callback is moved out and erased before it runs, because running it can start the
        // next export, which appends to pending during the call.
        auto done = std::move(pending.front());
        pending.erase(pending.begin());
        done(result);
    }

    std::vector<std::size_t> batches;
    std::vector<std::string> names;
    std::vector<std::function<void(ExportResult)>> pending;
};

FinishedSpan named(const std::string& name)
{
    FinishedSpan span;
    span.name = name;
    return span;
}

BatchSpanProcessorOptions manual()
{
    BatchSpanProcessorOptions options;
    // With the timer off, spans short of a full batch leave only when the test calls exportDue or
    // forceFlush.
    options.startTimer = false;
    return options;
}

} // namespace

TEST(BatchSpanProcessor, DefaultsAreTheUsualOnes)
{
    const BatchSpanProcessorOptions options;
    EXPECT_EQ(options.maxQueueSize, 2048u);
    EXPECT_EQ(options.maxExportBatchSize, 512u);
    EXPECT_EQ(options.scheduleDelay, std::chrono::milliseconds(5000));
}

TEST(BatchSpanProcessor, ExportsFullBatchesAtOnceAndTheRestOnTheTimersTick)
{
    auto exporter = std::make_shared<HeldExporter>();
    BatchSpanProcessor processor(exporter, manual());

    for (int i = 0; i < 511; ++i)
        processor.onEnd(named("s" + std::to_string(i)));
    EXPECT_TRUE(exporter->batches.empty()) << "no batch before 512 spans wait";

    for (int i = 511; i < 1300; ++i)
        processor.onEnd(named("s" + std::to_string(i)));
    // One call at a time: the second full batch waits for the first to finish.
    EXPECT_EQ(exporter->batches, (std::vector<std::size_t>{512}));
    // Of the 1300 spans, 512 are in the open call and 788 are queued; another full 512 among them
    // waits for that call to finish.
    EXPECT_EQ(processor.queuedCount(), 1300u - 512u);

    exporter->finish();
    EXPECT_EQ(exporter->batches, (std::vector<std::size_t>{512, 512}));
    exporter->finish();
    // 1300 − 1024 = 276 remain, fewer than a batch, so they wait for the tick.
    EXPECT_EQ(exporter->batches, (std::vector<std::size_t>{512, 512})) << "276 left: wait for the timer";

    processor.exportDue();
    EXPECT_EQ(exporter->batches, (std::vector<std::size_t>{512, 512, 276}));
    exporter->finish();
    EXPECT_EQ(processor.queuedCount(), 0u);
    EXPECT_EQ(processor.droppedCount(), 0u);
    ASSERT_EQ(exporter->names.size(), 1300u);
    for (int i = 0; i < 1300; ++i)
        ASSERT_EQ(exporter->names[static_cast<std::size_t>(i)], "s" + std::to_string(i)) << "spans keep their order";
}

TEST(BatchSpanProcessor, AFullQueueDropsNewSpansInsteadOfWaiting)
{
    test::LogCapture log;
    auto exporter = std::make_shared<HeldExporter>();
    BatchSpanProcessor processor(exporter, manual());

    // The first 512 leave in a call that never finishes; 2048 more fill the queue.
    const int total = 512 + 2048 + 300;
    // The first 512 leave in a call that stays open and 2048 fill the queue behind it, so the last
    // 300 are dropped.
    for (int i = 0; i < total; ++i)
        processor.onEnd(named("s" + std::to_string(i)));

    EXPECT_EQ(exporter->batches, (std::vector<std::size_t>{512}));
    EXPECT_EQ(processor.queuedCount(), 2048u);
    EXPECT_EQ(processor.droppedCount(), 300u);
    EXPECT_EQ(log.countLinesStartingWith("Trace queue full"), 1) << "one warning per burst, not one per span";

    // Once the collector answers, the queue drains and spans are taken again.
    exporter->finish();
    // Finishing the call starts the next batch from the queue, making room, so this span is taken
    // without a drop.
    processor.onEnd(named("after"));
    EXPECT_EQ(processor.droppedCount(), 300u);
    // Index 512 is the first name of the second batch.
    EXPECT_EQ(exporter->names.at(512), "s512") << "the oldest queued spans go first";
}

TEST(BatchSpanProcessor, AFailedBatchIsDroppedAndTheNextOneStillGoes)
{
    test::LogCapture log;
    auto exporter = std::make_shared<HeldExporter>();
    BatchSpanProcessor processor(exporter, manual());
    for (int i = 0; i < 600; ++i)
        processor.onEnd(named("s"));
    // The first 512 fail; the other 600 − 512 = 88 still leave on the next tick.
    exporter->finish(ExportResult::failure);
    EXPECT_TRUE(log.contains("Trace export failed"));
    processor.exportDue();
    EXPECT_EQ(exporter->batches, (std::vector<std::size_t>{512, 88}));
}

TEST(BatchSpanProcessor, ForceFlushSendsEverythingBatchAfterBatch)
{
    auto exporter = std::make_shared<HeldExporter>();
    BatchSpanProcessor processor(exporter, manual());
    for (int i = 0; i < 1100; ++i)
        processor.onEnd(named("s"));
    exporter->finish(); // the first full batch
    // Finishing the first call already started the second full batch, leaving 76 queued;
    // forceFlush sends them once that call ends, and the loop below finishes every open call.
    processor.forceFlush();
    while (!exporter->pending.empty())
        exporter->finish();
    EXPECT_EQ(exporter->batches, (std::vector<std::size_t>{512, 512, 76}));
    EXPECT_EQ(processor.queuedCount(), 0u);
}

TEST(BatchSpanProcessor, AShutDownProcessorTakesNoMoreSpans)
{
    auto exporter = std::make_shared<HeldExporter>();
    BatchSpanProcessor processor(exporter, manual());
    processor.onEnd(named("before"));
    // "before" is under a batch and goes out at shutdown; the later span is ignored.
    processor.shutdown();
    processor.onEnd(named("after"));
    ASSERT_EQ(exporter->names, (std::vector<std::string>{"before"}));
}

TEST(BatchSpanProcessor, AnExportFinishingAfterTheProcessorIsGoneIsHarmless)
{
    auto exporter = std::make_shared<HeldExporter>();
    {
        BatchSpanProcessor processor(exporter, manual());
        for (int i = 0; i < 512; ++i)
            processor.onEnd(named("s"));
    }
    // The processor was destroyed while its export was open; calling the parked callback
    // afterwards must not fail.
    EXPECT_NO_FATAL_FAILURE(exporter->finish());
}

TEST(BatchSpanProcessor, ItsTimerSendsWhatWaits)
{
    auto exporter = std::make_shared<HeldExporter>();
    BatchSpanProcessorOptions options;
    // The timer is on with a 1 ms delay, so the tick alone sends the single span.
    options.scheduleDelay = std::chrono::milliseconds(1);
    BatchSpanProcessor processor(exporter, options);
    processor.onEnd(named("alone"));
    EXPECT_TRUE(test::waitUntil([&] { return !exporter->batches.empty(); }));
    EXPECT_EQ(exporter->names, (std::vector<std::string>{"alone"}));
}

// At exit the provider runs the loop until its batches have gone, within its bound.
TEST(BatchSpanProcessor, ShutDownAtExitWaitsForTheLastBatchWithinItsBound)
{
    for (const bool collectorAnswers : {true, false}) {
        SCOPED_TRACE(collectorAnswers ? "the collector answers" : "the collector never answers");
        auto exporter = std::make_shared<HeldExporter>();
        auto processor = std::make_shared<BatchSpanProcessor>(exporter, manual());
        // The provider passes each ended span to this processor.
        TracerProvider provider({}, {processor});
        provider.getTracer("t")->startSpan("last before quit")->end();
        // The span sits unsent in the manual processor, so the provider is not idle.
        EXPECT_FALSE(provider.isIdle());
        // When the collector answers, the timer finishes the call 20 ms in, inside the 300 ms
        // bound; otherwise the bound runs out.
        if (collectorAnswers)
            QTimer::singleShot(20, [exporter] { exporter->finish(); });
        test::LogCapture log;
        // flushAndShutDown returns whether everything went out within the bound, and logs "unsent
        // at exit" when it did not.
        EXPECT_EQ(flushAndShutDown(provider, std::chrono::milliseconds(300)), collectorAnswers);
        EXPECT_EQ(exporter->names, std::vector<std::string>{"last before quit"});
        EXPECT_EQ(log.contains("unsent at exit"), !collectorAnswers);
        // After shutdown, a new span produces no second batch.
        provider.getTracer("t")->startSpan("after")->end();
        EXPECT_EQ(exporter->batches.size(), 1u) << "a shut-down provider sends nothing more";
    }
}
