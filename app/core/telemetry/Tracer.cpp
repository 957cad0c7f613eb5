/*
 * Implements spans, tracers and the provider that owns the span processors. The provider, its
 * tracers and their spans share one SpanSink, and every start and end is dispatched through it. A
 * span that ends after its provider is gone still finds the sink, already marked shut down.
 * SpanLimits caps are applied as values are set, not at export, and a mutex-guarded static slot
 * holds the process-wide provider.
 */
#include "Tracer.h"

#include "core/errors/AppError.h"
#include "core/log/LogService.h"
#include "core/text/Utf8.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <mutex>
#include <random>

namespace tandrel {

namespace {

std::uint64_t nowUnixNano()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    // Wall-clock time, which can step backwards; end() allows for that.
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

template <std::size_t N>
std::array<std::uint8_t, N> randomId()
{
    // One engine per thread, seeded once, so ids can be drawn on any thread without locking.
    thread_local std::mt19937_64 engine{std::random_device{}()};
    std::array<std::uint8_t, N> id{};
    // Draws whole ids until one has a nonzero byte; only the low eight bits of each engine output
    // are used.
    do {
        for (auto& byte : id)
            byte = static_cast<std::uint8_t>(engine() & 0xff);
    } while (std::all_of(id.begin(), id.end(), [](std::uint8_t b) { return b == 0; }));
    return id;
}

std::shared_ptr<TracerProvider>& globalSlot()
{
    static std::shared_ptr<TracerProvider> provider;
    return provider;
}

std::mutex& globalMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

// What spans report to: the provider's processors and limits. Spans hold it, so a span that
// outlives its provider still ends safely.
class SpanSink {
public:
    SpanSink(std::vector<std::shared_ptr<SpanProcessor>> processors, SpanLimits limits)
        : processors(std::move(processors)), limits(limits)
    {
    }

    void started(const FinishedSpan& span)
    {
        // After shutdown, starts and ends are dropped without notice; the span itself still
        // records locally.
        if (!shutDown)
            each([&](SpanProcessor& p) { p.onStart(span); });
    }
    void ended(const FinishedSpan& span)
    {
        if (!shutDown)
            each([&](SpanProcessor& p) { p.onEnd(span); });
    }

    template <class F>
    void each(F&& call)
    {
        // Each processor runs in its own try, so one that throws neither stops the others nor
        // reaches the traced code; its error text goes to the warning log.
        for (const auto& processor : processors) {
            try {
                call(*processor);
            } catch (...) {
                LogService::w("Span processor failed", errorText(std::current_exception()));
            }
        }
    }

    std::vector<std::shared_ptr<SpanProcessor>> processors;
    SpanLimits limits;
    bool shutDown = false;
};

namespace {

SpanAttributeValue capped(SpanAttributeValue value, std::size_t maxLength)
{
    // Only string and string-list values are cut; other alternatives pass unchanged.
    if (auto* text = std::get_if<std::string>(&value))
        *text = truncateUtf8(std::move(*text), maxLength);
    else if (auto* texts = std::get_if<std::vector<std::string>>(&value))
        for (auto& item : *texts)
            item = truncateUtf8(std::move(item), maxLength);
    return value;
}

// Same key again replaces the value in its place, as trace viewers expect.
void putAttribute(SpanAttributes& attributes, std::uint32_t& dropped, const SpanLimits& limits,
                  const std::string& key, SpanAttributeValue value)
{
    // A key already present is updated in place even at the limit: with 128 attributes and
    // maxAttributes 128, an existing key still gets its new value, while a new key only increments
    // dropped.
    for (auto& [existing, old] : attributes) {
        if (existing == key) {
            old = capped(std::move(value), limits.maxAttributeLength);
            return;
        }
    }
    if (attributes.size() >= limits.maxAttributes) {
        ++dropped;
        return;
    }
    attributes.emplace_back(key, capped(std::move(value), limits.maxAttributeLength));
}

} // namespace

Span::Span(std::shared_ptr<SpanSink> sink, FinishedSpan data) : sink_(std::move(sink)), data_(std::move(data)) {}

void Span::setAttribute(const std::string& key, SpanAttributeValue value)
{
    // Checked first so changes after end() never alter the data the processors were handed.
    if (ended_)
        return;
    putAttribute(data_.attributes, data_.droppedAttributes, sink_->limits, key, std::move(value));
}

void Span::addEvent(const std::string& name, SpanAttributes attributes)
{
    if (ended_)
        return;
    // A full event list drops the whole event and counts it; a kept event's attributes follow the
    // same replace and cap rules as span attributes.
    if (data_.events.size() >= sink_->limits.maxEvents) {
        ++data_.droppedEvents;
        return;
    }
    SpanEvent event{name, nowUnixNano(), {}};
    std::uint32_t droppedInEvent = 0;
    for (auto& [key, value] : attributes)
        putAttribute(event.attributes, droppedInEvent, sink_->limits, key, std::move(value));
    data_.events.push_back(std::move(event));
}

void Span::setStatus(SpanStatusCode code, const std::string& message)
{
    if (ended_)
        return;
    data_.status = code;
    // Only an error status keeps a message; any other code clears an earlier one.
    data_.statusMessage = code == SpanStatusCode::error ? truncateUtf8(message, sink_->limits.maxAttributeLength) : "";
}

void Span::end()
{
    if (ended_)
        return;
    // Set before the sink is called, so an end() reached again from a processor returns at once.
    ended_ = true;
    // Clamped so a clock stepped back between start and end never gives a negative duration.
    data_.endUnixNano = std::max(nowUnixNano(), data_.startUnixNano);
    sink_->ended(data_);
}

Tracer::Tracer(std::shared_ptr<SpanSink> sink, std::shared_ptr<const SpanOrigin> origin)
    : sink_(std::move(sink)), origin_(std::move(origin))
{
}

std::shared_ptr<Span> Tracer::startSpan(const std::string& name, SpanAttributes attributes, SpanKind kind,
                                        const std::optional<SpanContext>& parent)
{
    FinishedSpan data;
    data.name = name;
    data.kind = kind;
    data.origin = origin_;
    data.spanId = newSpanId();
    if (parent) {
        data.traceId = parent->traceId;
        data.parentSpanId = parent->spanId;
    } else {
        data.traceId = newTraceId();
    }
    data.startUnixNano = nowUnixNano();
    for (auto& [key, value] : attributes)
        putAttribute(data.attributes, data.droppedAttributes, sink_->limits, key, std::move(value));
    auto span = std::make_shared<Span>(sink_, std::move(data));
    // Processors see the span in its starting state, its initial attributes already capped.
    sink_->started(span->data());
    return span;
}

TracerProvider::TracerProvider(SpanAttributes resource, std::vector<std::shared_ptr<SpanProcessor>> processors,
                               SpanLimits limits)
    : resource_(std::move(resource))
{
    // Null processors are removed here so the sink's loops never dereference one.
    std::erase(processors, nullptr);
    sink_ = std::make_shared<SpanSink>(std::move(processors), limits);
}

TracerProvider::~TracerProvider()
{
    // shutdown returns at once when already shut down, so a provider drained by flushAndShutDown
    // does nothing more here.
    shutdown();
}

std::shared_ptr<Tracer> TracerProvider::getTracer(const std::string& name, const std::string& version)
{
    auto origin = std::make_shared<SpanOrigin>(SpanOrigin{resource_, name, version});
    // Each call makes a new tracer and origin sharing the provider's sink; nothing is cached by
    // name.
    return std::make_shared<Tracer>(sink_, std::move(origin));
}

const SpanAttributes& TracerProvider::resource() const
{
    return resource_;
}

const std::vector<std::shared_ptr<SpanProcessor>>& TracerProvider::processors() const
{
    return sink_->processors;
}

void TracerProvider::forceFlush()
{
    if (!sink_->shutDown)
        sink_->each([](SpanProcessor& p) { p.forceFlush(); });
}

void TracerProvider::shutdown()
{
    if (sink_->shutDown)
        return;
    // Every processor is shut down even if some throw, because each() catches the exceptions.
    sink_->each([](SpanProcessor& p) { p.shutdown(); });
    sink_->shutDown = true;
}

bool TracerProvider::isIdle() const
{
    // With no processors this is true at once.
    return std::all_of(sink_->processors.begin(), sink_->processors.end(),
                       [](const std::shared_ptr<SpanProcessor>& p) { return p->isIdle(); });
}

void TracerProvider::setGlobal(std::shared_ptr<TracerProvider> provider)
{
    std::lock_guard lock(globalMutex());
    globalSlot() = std::move(provider);
}

std::shared_ptr<TracerProvider> TracerProvider::global()
{
    std::lock_guard lock(globalMutex());
    return globalSlot();
}

TraceId newTraceId()
{
    return randomId<16>();
}

SpanId newSpanId()
{
    return randomId<8>();
}

std::string toHex(const std::uint8_t* bytes, std::size_t size)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // High nibble first: byte 0xAB becomes "ab", so an 8-byte span id gives 16 characters.
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0f];
    }
    return out;
}

} // namespace tandrel
