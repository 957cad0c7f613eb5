/*
 * Encodes spans into the OTLP protobuf trace request and posts it over HTTP to a collector,
 * retrying transient failures with growing waits. exportSpans answers at once when shut down,
 * outside an application or with nothing to send; otherwise it starts a detached coroutine that
 * encodes on a worker thread and then calls post. post sends the body through the Client's network
 * manager, and the reply's finished handler reports success, schedules another post on a timer, or
 * reports failure. shutdown sets the flag that each later step checks and aborts the replies still
 * in flight.
 */
#include "OtlpHttpSpanExporter.h"

#include "core/async/Detached.h"
#include "core/async/WorkerResult.h"
#include "core/errors/AppError.h"
#include "core/http/ReplyFailure.h"
#include "core/http/RetryAfter.h"
#include "core/log/LogService.h"
#include "core/telemetry/Tracer.h"
#include "core/text/Utf8.h"
#include "otlp_trace.pb.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QCoreApplication>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <map>

namespace tandrel {

namespace pb = ::tandrel::otlp::v1;

namespace {

// Sets the oneof member that matches the variant's type; strings and each list item pass through
// replaceInvalidUtf8 first.
void fillValue(pb::AnyValue& out, const SpanAttributeValue& value)
{
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>)
                out.set_bool_value(v);
            else if constexpr (std::is_same_v<T, std::int64_t>)
                out.set_int_value(v);
            else if constexpr (std::is_same_v<T, double>)
                out.set_double_value(v);
            else if constexpr (std::is_same_v<T, std::string>)
                out.set_string_value(replaceInvalidUtf8(v));
            else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
                auto* array = out.mutable_array_value();
                for (const auto& item : v)
                    array->add_values()->set_string_value(replaceInvalidUtf8(item));
            }
            // A null value leaves the oneof empty, which is how the schema spells "no value".
        },
        value);
}

// Serves both span and event attribute lists, appending one key/value entry per attribute in
// order, repeated keys included.
template <class Repeated>
void fillAttributes(Repeated& out, const SpanAttributes& attributes)
{
    for (const auto& [key, value] : attributes) {
        auto* entry = out.Add();
        entry->set_key(replaceInvalidUtf8(key));
        fillValue(*entry->mutable_value(), value);
    }
}

// Copies the id's raw bytes, 16 for a trace id and 8 for a span id, into the string field; no hex.
template <std::size_t N>
std::string bytes(const std::array<std::uint8_t, N>& id)
{
    return std::string(reinterpret_cast<const char*>(id.data()), N);
}

void fillSpan(pb::Span& out, const FinishedSpan& span)
{
    out.set_trace_id(bytes(span.traceId));
    out.set_span_id(bytes(span.spanId));
    if (span.parentSpanId)
        out.set_parent_span_id(bytes(*span.parentSpanId));
    out.set_name(replaceInvalidUtf8(span.name));
    // Kind and status are converted by number, which works because the enums carry the wire
    // values.
    out.set_kind(static_cast<pb::Span::SpanKind>(static_cast<int>(span.kind)));
    out.set_start_time_unix_nano(span.startUnixNano);
    out.set_end_time_unix_nano(span.endUnixNano);
    fillAttributes(*out.mutable_attributes(), span.attributes);
    out.set_dropped_attributes_count(span.droppedAttributes);
    for (const auto& event : span.events) {
        auto* e = out.add_events();
        e->set_time_unix_nano(event.timeUnixNano);
        e->set_name(replaceInvalidUtf8(event.name));
        fillAttributes(*e->mutable_attributes(), event.attributes);
    }
    out.set_dropped_events_count(span.droppedEvents);
    auto* status = out.mutable_status();
    status->set_code(static_cast<pb::Status::StatusCode>(static_cast<int>(span.status)));
    status->set_message(replaceInvalidUtf8(span.statusMessage));
}

} // namespace

std::string encodeExportTraceRequest(const std::vector<FinishedSpan>& spans)
{
    pb::ExportTraceServiceRequest request;
    // Keyed by pointer, so spans share an entry only when they share the very same SpanOrigin
    // object; spans with a null origin share one entry with no resource attributes and no scope
    // name.
    std::map<const SpanOrigin*, pb::ScopeSpans*> scopes;
    for (const auto& span : spans) {
        // operator[] inserts a null slot for a new origin and the block below fills it once.
        // Origins A, B, A give two resource entries, the first holding spans one and three.
        auto& scope = scopes[span.origin.get()];
        if (!scope) {
            auto* resourceSpans = request.add_resource_spans();
            if (span.origin)
                fillAttributes(*resourceSpans->mutable_resource()->mutable_attributes(), span.origin->resource);
            scope = resourceSpans->add_scope_spans();
            if (span.origin) {
                scope->mutable_scope()->set_name(replaceInvalidUtf8(span.origin->scopeName));
                scope->mutable_scope()->set_version(replaceInvalidUtf8(span.origin->scopeVersion));
            }
        }
        fillSpan(*scope->add_spans(), span);
    }
    std::string body;
    request.SerializeToString(&body);
    return body;
}

namespace {

// Worth another try: the collector was unreachable or overloaded for a moment.
bool isTransient(int status, QNetworkReply::NetworkError error)
{
    // Any HTTP status means the collector answered: only 429, 502, 503 and 504 count as transient,
    // so 400 or 500 fail at once. Status 0 means no answer, and the network error decides.
    if (status != 0)
        return status == 429 || status == 502 || status == 503 || status == 504;
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // the transfer time-out; a shut-down exporter stops before
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    default:
        return false;
    }
}

} // namespace

std::chrono::milliseconds otlpRetryWait(const OtlpHttpExporterOptions& options, int attempt,
                                        const QByteArray& retryAfter)
{
    using std::chrono::milliseconds;
    // With the defaults of 1000 and 8000 ms: attempt 0 waits 1000, attempt 1 waits 2000, attempt 2
    // waits 4000, attempt 3 waits 8000, and attempt 4 computes 16000, which is capped to 8000. The
    // clamp keeps the shift bounded for large attempt numbers.
    const milliseconds grown = options.retryDelay * (1LL << std::clamp(attempt, 0, 20));
    const milliseconds wait = std::min(grown, options.maxRetryDelay);
    // A wait taken from the Retry-After header, computed with the same cap passed in, is used only
    // when it is longer than the backoff.
    if (const auto asked = retryAfterWait(retryAfter, options.maxRetryDelay))
        return std::max(wait, *asked);
    return wait;
}

std::string OtlpHttpSpanExporter::collector() const
{
    const QUrl url(QString::fromStdString(options_.url));
    // QUrl::port gives -1 when the URL names no port, so the result is the host alone, or
    // host:4318 when port 4318 is given; path, credentials and query never reach the log.
    const int port = url.port();
    return url.host().toStdString() + (port >= 0 ? ":" + std::to_string(port) : std::string());
}

// Holds the network manager and the shutdown flag. Reply handlers and retry timers use this
// manager as their context object, so they are dropped along with it when the exporter is
// destroyed.
class OtlpHttpSpanExporter::Client {
public:
    QNetworkAccessManager network;
    bool shutDown = false;
};

OtlpHttpSpanExporter::OtlpHttpSpanExporter(OtlpHttpExporterOptions options)
    : options_(std::move(options)), client_(std::make_unique<Client>())
{
}

OtlpHttpSpanExporter::~OtlpHttpSpanExporter() = default;

void OtlpHttpSpanExporter::exportSpans(std::vector<FinishedSpan> spans, std::function<void(ExportResult)> done)
{
    // Without an application (a provider dropped at exit) there is no loop to post on.
    if (client_->shutDown || !QCoreApplication::instance() || spans.empty()) {
        // An empty batch counts as success unless the exporter is shut down; a shut-down exporter
        // or a missing application fails the batch without sending anything.
        done(spans.empty() && !client_->shutDown ? ExportResult::success : ExportResult::failure);
        return;
    }
    // The coroutine is handed to runDetached, so exportSpans does not wait for encoding or the
    // network.
    runDetached(encodeAndPost(std::move(spans), std::move(done)));
}

QCoro::Task<void> OtlpHttpSpanExporter::encodeAndPost(std::vector<FinishedSpan> spans,
                                                      std::function<void(ExportResult)> done)
{
    // Taken before the first suspension: once the co_await resumes, this may point to a destroyed
    // exporter, and the weak pointer is the only way to tell.
    const std::weak_ptr<int> alive = alive_;
    // Counted now because spans is moved into the worker lambda below.
    const std::size_t count = spans.size();
    QByteArray body;
    try {
        // A full batch takes milliseconds to encode: a worker does it, the loop goes on. Named
        // first: g++ 12 mishandles temporaries inside a co_await expression.
        auto encoding = runInBackground([spans = std::move(spans)] { return encodeExportTraceRequest(spans); });
        const std::string encoded = co_await encoding;
        body = QByteArray::fromStdString(encoded);
    } catch (...) {
        // An encoding failure fails the batch; nothing is posted or retried.
        LogService::w("Trace export: the spans could not be encoded", errorText(std::current_exception()));
        done(ExportResult::failure);
        co_return;
    }
    // alive is tested first, so client_ is read only while the exporter still exists.
    if (alive.expired() || client_->shutDown) {
        done(ExportResult::failure);
        co_return;
    }
    post(std::move(body), count, 0, std::move(done));
}

void OtlpHttpSpanExporter::post(QByteArray body, std::size_t count, int attempt, std::function<void(ExportResult)> done)
{
    QNetworkRequest request(QUrl(QString::fromStdString(options_.url)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-protobuf"));
    request.setRawHeader("Authorization", "Basic " + QByteArray::fromStdString(options_.authString));
    // The timeout is in milliseconds; when it fires, the reply is aborted and ends with
    // OperationCanceledError, which is retried like the other transient errors.
    request.setTransferTimeout(static_cast<int>(options_.timeout.count()));
    // Redirects are not followed, so a 3xx answer is neither 200 nor transient and fails the
    // batch.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QNetworkReply* reply = client_->network.post(request, body);
    // body is captured by value so that a retry resends the same bytes; with the manager as
    // context, this handler never runs once the Client is gone.
    QObject::connect(reply, &QNetworkReply::finished, &client_->network,
                     [this, reply, body, count, attempt, done = std::move(done)] {
        // deleteLater rather than delete, because the reply is still emitting finished; it stays
        // readable for the rest of this handler.
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 200) {
            pb::ExportTraceServiceResponse response;
            const QByteArray answer = reply->readAll();
            // A 200 counts as success even when the body does not parse; only a parsed partial
            // success with rejected spans adds a warning.
            if (response.ParseFromArray(answer.constData(), static_cast<int>(answer.size()))
                && response.partial_success().rejected_spans() > 0)
                LogService::w("Trace collector " + collector() + " rejected " + std::to_string(response.partial_success().rejected_spans())
                              + " of " + std::to_string(count) + " spans");
            done(ExportResult::success);
            return;
        }
        const QNetworkReply::NetworkError error = reply->error();
        // The collector's host and port and the status or the error's name say enough.
        const std::string why = replyFailureText(status, error);
        // With the default maxRetries of 4, a batch is sent at most five times, as attempts 0 to
        // 4.
        if (isTransient(status, error) && attempt < options_.maxRetries && !client_->shutDown) {
            // Further apart each time, on a timer (the loop goes on meanwhile).
            const auto wait = otlpRetryWait(options_, attempt, reply->rawHeader("Retry-After"));
            LogService::w("Trace export to " + collector() + " failed (" + why + "); trying again in "
                          + std::to_string(wait.count()) + " ms");
            // body and done are copied into the timer lambda; the check inside catches a shutdown
            // that happened during the wait and fails the batch instead of posting again.
            QTimer::singleShot(wait, &client_->network, [this, body, count, attempt, done] {
                if (client_->shutDown)
                    done(ExportResult::failure);
                else
                    post(body, count, attempt + 1, done);
            });
            return;
        }
        LogService::w("Trace export to " + collector() + " failed (" + why + ")");
        done(ExportResult::failure);
    });
}

void OtlpHttpSpanExporter::shutdown()
{
    client_->shutDown = true;
    // Replies are children of the manager, so this finds every request still in flight. Each abort
    // makes the reply emit finished with OperationCanceledError, and the flag set above keeps the
    // handler from retrying, so the batch fails.
    const auto replies = client_->network.findChildren<QNetworkReply*>();
    for (auto* reply : replies)
        reply->abort();
}

} // namespace tandrel
