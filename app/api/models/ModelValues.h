#pragma once

#include "api/models/ModelError.h"
#include "core/json/Json.h"

#include <compare>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace tandrel::api {

// Limits on what a reply may hold, so hostile input fails cleanly instead of exhausting the stack
// or memory.
inline constexpr int kMaxReadDepth = 64;
inline constexpr std::size_t kMaxTextBytes = 1u << 20;
inline constexpr std::size_t kMaxListItems = 100000;

// ---- hashing: Jenkins one-at-a-time, kept to 29 bits ----

constexpr std::uint32_t hashCombine(std::uint32_t hash, std::uint32_t value)
{
    hash = 0x1fffffff & (hash + value);
    hash = 0x1fffffff & (hash + ((0x0007ffff & hash) << 10));
    return hash ^ (hash >> 6);
}

constexpr std::uint32_t hashFinish(std::uint32_t hash)
{
    hash = 0x1fffffff & (hash + ((0x03ffffff & hash) << 3));
    hash = hash ^ (hash >> 11);
    return 0x1fffffff & (hash + ((0x00003fff & hash) << 15));
}

std::uint32_t hashText(std::string_view text);
std::uint32_t hashInteger(std::int64_t value);

// ---- the text form's process-wide indentation ----

// The current indentation of the text form; raised while a model's fields are written.
int textIndent();

// Raises the indentation by two for its lifetime; restores it on any exit, exceptions included.
class TextIndentScope {
public:
    TextIndentScope();
    ~TextIndentScope();
    TextIndentScope(const TextIndentScope&) = delete;
    TextIndentScope& operator=(const TextIndentScope&) = delete;
};

// ---- number: an integer or a real, kept as sent ----

class Number {
public:
    Number() = default;
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    Number(I value) : value_(static_cast<std::int64_t>(value))
    {
    }
    template <std::floating_point F>
    Number(F value) : value_(static_cast<double>(value))
    {
    }

    bool isInteger() const { return value_.index() == 0; }
    std::int64_t integer() const { return std::get<0>(value_); }
    double toDouble() const;

    // 3 and 3.0 are equal; not-a-number equals itself so that a value equals its own copy.
    friend bool operator==(const Number& a, const Number& b);
    std::uint32_t hash() const;

    // 2, 0.5, 3.0, NaN, INF, -INF.
    std::string toString() const;
    // A JSON integer or real; the texts "NaN", "INF" and "-INF" for the values JSON cannot hold.
    Json toJson() const;
    static Result<Number> fromJson(const Json& json);

private:
    std::variant<std::int64_t, double> value_{std::int64_t{0}};
};

// Shortest text that reads back, with ".0" on whole numbers.
std::string realText(double value);

// ---- any JSON value, held as received ----

class JsonValue {
public:
    JsonValue() = default;
    JsonValue(Json value) : value_(std::move(value)) {}

    const Json& json() const { return value_; }

    // Deep and independent of key order: an ordered object's own == is not.
    friend bool operator==(const JsonValue& a, const JsonValue& b);
    std::uint32_t hash() const;
    // Objects as {key: value, ...} without quotes, lists as [a, b], texts as they are.
    void appendText(std::string& out) const;

private:
    Json value_;
};

bool jsonDeepEquals(const Json& a, const Json& b);
std::uint32_t jsonDeepHash(const Json& value);
// Depth of nesting, counting stops once past `limit`.
int jsonDepth(const Json& value, int limit);

// ---- dates ----

struct Date {
    int year = 1970;
    int month = 1;
    int day = 1;

    friend bool operator==(const Date&, const Date&) = default;
    friend auto operator<=>(const Date&, const Date&) = default;
    std::uint32_t hash() const;
    // 2025-03-07; the year is not padded.
    std::string toString() const;
    // An ISO-8601 date or date-time; its year, month and day.
    static Result<Date> parse(std::string_view text);
};

// A point in time to the microsecond, with the flag of whether it is in UTC.
struct DateTime {
    std::int64_t microsecondsSinceEpoch = 0;
    bool isUtc = true;

    friend bool operator==(const DateTime&, const DateTime&) = default;
    std::uint32_t hash() const;
    // 2025-03-07 12:30:00.000Z (".000123" more digits when there are microseconds).
    std::string toString() const;
    // 2025-03-07T12:30:00.000Z; ArgumentError "Must be in utc for serialization." otherwise.
    std::string toIso8601() const;
    // ISO-8601 text, with "Z", an offset or (as local time) neither; the result is in UTC.
    static Result<DateTime> parse(std::string_view text);
};

} // namespace tandrel::api
