#pragma once

#include "core/account/CrashReporterUser.h"
#include "core/crash/LoadedImages.h"
#include "core/crash/SentryDsn.h"
#include "core/json/Json.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace tandrel {

struct CrashFrame {
    std::uint64_t address = 0;
    std::string function;
    std::string file;
    std::optional<int> line;
};

// What every event of this process carries.
struct CrashEventScope {
    std::string release;
    std::string environment;
    std::string serverName;
    CrashReportUser user;
};

struct CrashException {
    std::string type;
    std::string value;
    std::string mechanism; // how it reached us: "background", "terminate", "signal"
    bool handled = false;
    std::vector<CrashFrame> frames; // innermost first, as captured
};

// 32 lower-case hexadecimal digits from a random source.
std::string newEventId();
// RFC 3339 in UTC with milliseconds.
std::string rfc3339(std::int64_t unixMillis);
std::int64_t nowUnixMillis();

// The type name and message of an error; a type we cannot name is "unknown". One of our own
// errors also brings the frames where it was raised.
CrashException describeError(std::exception_ptr error);
// The frames of the current call stack, innermost first, with `skip` frames of our own left out.
std::vector<CrashFrame> currentFrames(std::size_t skip = 0);
// The frames at these return addresses, innermost first.
std::vector<CrashFrame> framesAt(const std::vector<std::uintptr_t>& addresses);

// Tokens, passwords and keys in an error text are replaced by "[Filtered]", and the text is cut to
// a bounded length, so a request body or credential never leaves the machine inside a report.
std::string scrubSecrets(const std::string& text);

// The event payload; the exception's texts are scrubbed here. With images, it carries them as its
// "debug_meta", so the frames' addresses can be named by the service.
Json makeEvent(const std::string& eventId, std::int64_t unixMillis, const std::string& level,
               const CrashEventScope& scope, const CrashException& exception,
               const std::vector<LoadedImage>& images = {});

// The envelope around one event: header line, item header line, payload line.
std::string makeEnvelope(const SentryDsn& dsn, const Json& event, std::int64_t sentAtMillis);

// "Sentry sentry_version=7, sentry_client=tandrel.native/<version>, sentry_key=<key>"
std::string authHeader(const SentryDsn& dsn);

inline constexpr const char* kCrashSdkName = "tandrel.native";

} // namespace tandrel
