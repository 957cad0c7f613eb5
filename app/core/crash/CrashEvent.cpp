/*
 * Builds crash reports in the envelope format of the Sentry protocol. describeError turns a caught
 * exception into a type name, a message and, for AppError, the frames of the place it was raised.
 * makeEvent combines that with the scope, operating-system details and loaded images into the
 * event JSON, scrubbing secrets from the message on the way. makeEnvelope wraps the event with its
 * header and item lines, and authHeader gives the matching request header. Identifiers and
 * timestamps come from the helpers here; the frame helpers never throw, and return fewer frames or
 * none instead.
 */
#include "core/crash/CrashEvent.h"
#include "core/errors/AppError.h"

#include <boost/stacktrace.hpp>

#include <QSysInfo>

#include <cxxabi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <regex>
#include <typeinfo>

#ifndef TANDREL_CRASH_SDK_VERSION
// Used when the build defines no SDK version.
#define TANDREL_CRASH_SDK_VERSION "0.1.0"
#endif

namespace tandrel {

namespace {

constexpr std::size_t kMaxValueLength = 1024;

// __cxa_demangle allocates its result with malloc, hence the std::free deleter. On failure the raw
// mangled name is returned.
std::string demangle(const char* name)
{
    if (!name)
        return "unknown";
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && plain ? std::string(plain.get()) : std::string(name);
}

std::string hex(std::uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

} // namespace

// 32 hex characters from two 64-bit draws. Each thread has its own generator, seeded once from
// random_device.
std::string newEventId()
{
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(generator()),
                  static_cast<unsigned long long>(generator()));
    return text;
}

std::int64_t nowUnixMillis()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Example: 1500 ms gives "1970-01-01T00:00:01.500Z". gmtime_r writes into a local struct, so calls
// from several threads do not share state.
std::string rfc3339(std::int64_t unixMillis)
{
    const std::time_t seconds = static_cast<std::time_t>(unixMillis / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(unixMillis % 1000));
    return text;
}

// Rethrowing the exception is the way to learn its dynamic type. AppError is caught first so the
// addresses it recorded when raised become frames.
CrashException describeError(std::exception_ptr error)
{
    CrashException out;
    if (!error) {
        out.type = "unknown";
        out.value = "unknown error";
        return out;
    }
    try {
        std::rethrow_exception(error);
    } catch (const AppError& e) {
        out.type = demangle(typeid(e).name());
        out.value = e.what();
        out.frames = framesAt(e.raisedAt());
    } catch (const std::exception& e) {
        out.type = demangle(typeid(e).name());
        out.value = e.what();
    } catch (...) {
        // For a thrown value that is not a std::exception, only the type can be named.
        const std::type_info* type = abi::__cxa_current_exception_type();
        out.type = type ? demangle(type->name()) : "unknown";
        out.value = "unknown error";
    }
    return out;
}

namespace {

CrashFrame frameAt(const boost::stacktrace::frame& frame)
{
    CrashFrame out;
    out.address = reinterpret_cast<std::uintptr_t>(frame.address());
    out.function = frame.name();
    out.file = frame.source_file();
    // A line of 0 means unknown and leaves the line unset.
    if (const auto line = frame.source_line(); line > 0)
        out.line = static_cast<int>(line);
    return out;
}

} // namespace

std::vector<CrashFrame> currentFrames(std::size_t skip)
{
    std::vector<CrashFrame> frames;
    try {
        // One more frame is skipped to leave out currentFrames itself; at most 128 frames are
        // taken.
        const boost::stacktrace::stacktrace trace(skip + 1, 128);
        for (const auto& frame : trace)
            frames.push_back(frameAt(frame));
    } catch (...) {
        // A report without frames is still worth sending.
    }
    return frames;
}

std::vector<CrashFrame> framesAt(const std::vector<std::uintptr_t>& addresses)
{
    std::vector<CrashFrame> frames;
    try {
        for (const auto address : addresses)
            frames.push_back(frameAt(boost::stacktrace::frame(reinterpret_cast<const void*>(address))));
    } catch (...) {
        // All or nothing: a failure part way through gives no frames rather than a partial list.
        frames.clear();
    }
    return frames;
}

std::string scrubSecrets(const std::string& text)
{
    // Built once on the first call, then reused.
    static const std::regex patterns[] = {
        // Authorization headers and bearer tokens.
        std::regex(R"(\b(bearer|basic)\s+[A-Za-z0-9._~+/=-]{8,})", std::regex::icase),
        // JSON Web Tokens (ID tokens) wherever they stand.
        std::regex(R"(eyJ[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]*)"),
        // key=value and "key": "value" for anything that names a secret.
        std::regex(R"(((?:[a-z_]*token|password|passwd|secret|api_?key|key|authorization)["']?\s*[:=]\s*["']?)[^"'&\s,}]+)",
                   std::regex::icase),
    };
    // Cut to 4096 characters before the patterns run, which bounds the regex work.
    std::string out = text.size() > 4 * kMaxValueLength ? text.substr(0, 4 * kMaxValueLength) : text;
    // $1 keeps the scheme word, so "Bearer abcdefgh12" becomes "Bearer [Filtered]".
    out = std::regex_replace(out, patterns[0], "$1 [Filtered]");
    out = std::regex_replace(out, patterns[1], "[Filtered]");
    // $1 keeps the key and its separator: "password=hunter22" becomes "password=[Filtered]".
    out = std::regex_replace(out, patterns[2], "$1[Filtered]");
    // The final text is at most 1024 bytes plus the ellipsis. The cut counts bytes, so it can fall
    // inside a multi-byte character.
    if (out.size() > kMaxValueLength)
        out = out.substr(0, kMaxValueLength) + "…";
    return out;
}

Json makeEvent(const std::string& eventId, std::int64_t unixMillis, const std::string& level,
               const CrashEventScope& scope, const CrashException& exception, const std::vector<LoadedImage>& images)
{
    Json frames = Json::array();
    // The protocol lists frames oldest first.
    for (auto it = exception.frames.rbegin(); it != exception.frames.rend(); ++it) {
        Json frame = Json::object();
        frame["function"] = it->function.empty() ? "<unknown>" : it->function;
        if (!it->file.empty())
            frame["filename"] = it->file;
        if (it->line)
            frame["lineno"] = *it->line;
        frame["instruction_addr"] = hex(it->address);
        frames.push_back(std::move(frame));
    }
    // The same scrubbed text is used as both the message and the exception value.
    const std::string value = scrubSecrets(exception.value);

    Json event = Json::object();
    event["event_id"] = eventId;
    event["timestamp"] = rfc3339(unixMillis);
    event["platform"] = "native";
    event["level"] = level;
    event["logger"] = "tandrel";
    event["release"] = scope.release;
    event["environment"] = scope.environment;
    event["server_name"] = scope.serverName;
    event["message"] = Json{{"formatted", value}};
    event["exception"] = Json{{"values", Json::array({Json{
                                             {"type", exception.type},
                                             {"value", value},
                                             {"mechanism", Json{{"type", exception.mechanism}, {"handled", exception.handled}}},
                                             {"stacktrace", Json{{"frames", std::move(frames)}}},
                                         }})}};
    // The user block is left out when neither id nor email is known.
    Json user = Json::object();
    if (scope.user.id)
        user["id"] = *scope.user.id;
    if (scope.user.email)
        user["email"] = *scope.user.email;
    if (!user.empty())
        event["user"] = std::move(user);
    event["tags"] = Json{{"mechanism", exception.mechanism}};
    event["contexts"] = Json{
        {"os", Json{{"name", QSysInfo::productType().toStdString()}, {"version", QSysInfo::productVersion().toStdString()},
                    {"kernel_version", QSysInfo::kernelVersion().toStdString()}}},
        {"app", Json{{"app_name", "Tandrel"}, {"app_version", scope.release}}},
    };
    if (!images.empty())
        event["debug_meta"] = debugMetaJson(images);
    return event;
}

std::string makeEnvelope(const SentryDsn& dsn, const Json& event, std::int64_t sentAtMillis)
{
    // The item's length is taken from this exact serialization, and the same string is sent, so
    // the two always agree.
    const std::string payload = json::dumpSafe(event);
    Json header = Json::object();
    // Falls back to an empty string when the event has no id.
    header["event_id"] = event.value("event_id", std::string());
    header["dsn"] = dsn.text;
    header["sent_at"] = rfc3339(sentAtMillis);
    header["sdk"] = Json{{"name", kCrashSdkName}, {"version", TANDREL_CRASH_SDK_VERSION}};
    Json item = Json::object();
    item["type"] = "event";
    item["length"] = payload.size();
    item["content_type"] = "application/json";
    return json::dumpSafe(header) + "\n" + json::dumpSafe(item) + "\n" + payload + "\n";
}

// The key comes from the DSN; the header carries no secret key.
std::string authHeader(const SentryDsn& dsn)
{
    return std::string("Sentry sentry_version=7, sentry_client=") + kCrashSdkName + "/" + TANDREL_CRASH_SDK_VERSION +
           ", sentry_key=" + dsn.publicKey;
}

} // namespace tandrel
