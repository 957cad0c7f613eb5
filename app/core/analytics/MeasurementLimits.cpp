/*
 * Checks event names, parameters and whole request bodies against the service's limits. Each check
 * returns a text naming the first problem it finds, or nothing when all rules pass. eventProblem
 * builds on the name checks, and requestProblem parses a body and applies eventProblem to every
 * event in it.
 */
#include "core/analytics/MeasurementLimits.h"

#include <algorithm>
#include <array>

namespace tandrel::measurement {

namespace {

// These prefixes are refused for event and parameter names alike.
constexpr std::array<std::string_view, 3> kReservedPrefixes{"firebase_", "google_", "ga_"};

// The names the service keeps for the events it collects itself.
constexpr std::array<std::string_view, 34> kReservedEvents{
    "ad_activeview", "ad_click", "ad_exposure", "ad_impression", "ad_query", "ad_reward", "adunit_exposure",
    "app_background", "app_clear_data", "app_exception", "app_install", "app_remove", "app_store_refund",
    "app_update", "app_upgrade", "dynamic_link_app_open", "dynamic_link_app_update", "dynamic_link_first_open",
    "error", "firebase_campaign", "firebase_in_app_message_action", "firebase_in_app_message_dismiss",
    "firebase_in_app_message_impression", "first_open", "first_visit", "in_app_purchase", "notification_dismiss",
    "notification_foreground", "notification_open", "notification_receive", "notification_send", "os_update",
    "session_start", "user_engagement"};

constexpr std::array<std::string_view, 1> kReservedParameters{"firebase_conversion"};

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::optional<std::string> nameProblem(std::string_view kind, std::string_view name)
{
    // The message shows at most the first 60 bytes of the name, so a very long name does not swell
    // it.
    const std::string quoted = std::string(kind) + " name \"" + std::string(name.substr(0, 60)) + "\"";
    if (name.empty())
        return std::string(kind) + " name is empty";
    // The length is counted in bytes; names that pass the character rule below are ASCII, so bytes
    // and characters agree there.
    if (name.size() > maxNameLength)
        return quoted + " is longer than 40 characters";
    // The rules are tried in this order, and only the first one that fails is reported.
    if (!isLetter(name.front()))
        return quoted + " does not start with a letter";
    if (!std::all_of(name.begin(), name.end(), [](char c) { return isLetter(c) || (c >= '0' && c <= '9') || c == '_'; }))
        return quoted + " has characters other than letters, digits and underscores";
    for (const auto prefix : kReservedPrefixes)
        if (name.starts_with(prefix))
            return quoted + " begins with the reserved prefix " + std::string(prefix);
    return std::nullopt;
}

std::size_t characterCount(const std::string& text)
{
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so each code point
    // counts once: é, stored as 0xC3 0xA9, counts as one.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool isHex32(const Json& value)
{
    if (!value.is_string())
        return false;
    const auto& text = value.get_ref<const std::string&>();
    // Only lower-case digits pass, so a text with upper-case letters fails even at 32 characters.
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

} // namespace

std::optional<std::string> eventNameProblem(std::string_view name)
{
    if (auto problem = nameProblem("event", name))
        return problem;
    // Reserved names must match exactly and are checked only after the syntax rules pass.
    if (std::find(kReservedEvents.begin(), kReservedEvents.end(), name) != kReservedEvents.end())
        return "event name \"" + std::string(name) + "\" is reserved";
    return std::nullopt;
}

std::optional<std::string> parameterNameProblem(std::string_view name)
{
    if (auto problem = nameProblem("parameter", name))
        return problem;
    if (std::find(kReservedParameters.begin(), kReservedParameters.end(), name) != kReservedParameters.end())
        return "parameter name \"" + std::string(name) + "\" is reserved";
    return std::nullopt;
}

std::optional<std::string> eventProblem(std::string_view name, const Json& parameters)
{
    if (auto problem = eventNameProblem(name))
        return problem;
    if (!parameters.is_object())
        return "the parameters are not an object";
    // For an object, size is the number of its keys.
    if (parameters.size() > maxParametersPerEvent)
        return "event \"" + std::string(name) + "\" has more than 25 parameters";
    for (const auto& [key, value] : parameters.items()) {
        if (auto problem = parameterNameProblem(key))
            return problem;
        if (value.is_string()) {
            if (characterCount(value.get_ref<const std::string&>()) > maxValueLength)
                return "the value of parameter \"" + key + "\" is longer than 100 characters";
        } else if (!value.is_number()) {
            return "the value of parameter \"" + key + "\" is neither a text nor a number";
        }
    }
    return std::nullopt;
}

std::optional<std::string> requestProblem(const std::string& body)
{
    // The size is checked before parsing, so an oversized body is never parsed.
    if (body.size() >= maxBodyBytes)
        return "the body is not smaller than 130 kB";
    const auto parsed = json::tryParse(body);
    if (!parsed || !parsed->is_object())
        return "the body is not a JSON object";
    const Json& request = *parsed;
    // Each contains check comes before the lookup, so the lookups read only keys that exist.
    if (!request.contains("app_instance_id") || !isHex32(request["app_instance_id"]))
        return "app_instance_id is not 32 lower-case hexadecimal digits";
    if (request.contains("user_id")) {
        const Json& user = request["user_id"];
        // Unlike parameter values, the user id length is counted in bytes.
        if (!user.is_string() || user.get_ref<const std::string&>().empty()
            || user.get_ref<const std::string&>().size() > maxUserIdLength)
            return "user_id is not a text of 1 to 256 characters";
    }
    if (!request.contains("events") || !request["events"].is_array() || request["events"].empty())
        return "events is not a list of at least one event";
    if (request["events"].size() > maxEventsPerRequest)
        return "more than 25 events";
    for (const auto& event : request["events"]) {
        if (!event.is_object() || !event.contains("name") || !event["name"].is_string())
            return "an event without a name";
        // Missing params count as an empty object and pass; params that are present but not an
        // object are refused by eventProblem.
        const Json parameters = event.contains("params") ? event["params"] : Json::object();
        if (auto problem = eventProblem(event["name"].get<std::string>(), parameters))
            return problem;
    }
    return std::nullopt;
}

} // namespace tandrel::measurement
