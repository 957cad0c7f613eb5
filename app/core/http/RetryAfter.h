#pragma once

#include <QByteArray>

#include <chrono>
#include <optional>

namespace tandrel {

// A Retry-After header's value (RFC 9110: delay-seconds or an HTTP-date) as a wait. Nothing when
// absent or unreadable; a date in the past is no wait at all.
std::optional<std::chrono::seconds> retryAfterDelay(const QByteArray& value);

} // namespace tandrel
