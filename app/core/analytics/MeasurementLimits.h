#pragma once

#include "core/json/Json.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// What Google Analytics 4's Measurement Protocol accepts: its documented limits on requests,
// event names, parameter names and values. The service drops what breaks them without saying
// so, so we check before sending.
namespace tandrel::measurement {

inline constexpr std::size_t maxEventsPerRequest = 25;
inline constexpr std::size_t maxParametersPerEvent = 25;
inline constexpr std::size_t maxNameLength = 40;       // event and parameter names
inline constexpr std::size_t maxValueLength = 100;     // characters of a text value
inline constexpr std::size_t maxUserIdLength = 256;
inline constexpr std::size_t maxBodyBytes = 130 * 1000;

// Why an event name is refused, or nothing: 1 to 40 letters, digits and underscores starting with
// a letter, not one of the service's reserved names or prefixes.
std::optional<std::string> eventNameProblem(std::string_view name);
// The same for a parameter name.
std::optional<std::string> parameterNameProblem(std::string_view name);
// An event with its parameters (a JSON object of texts and numbers).
std::optional<std::string> eventProblem(std::string_view name, const Json& parameters);
// A whole request body: {"app_instance_id": 32 hex digits, "user_id"?, "events": [...]} within
// the size limits.
std::optional<std::string> requestProblem(const std::string& body);

} // namespace tandrel::measurement
