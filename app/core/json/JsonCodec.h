#pragma once

#include "core/errors/AppError.h"
#include "core/json/EnumTable.h"
#include "core/json/Json.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

// Strict, shared JSON conversions. Every record and enum goes through these, so a wrong type,
// a number out of range or a missing member fails the same way everywhere: with a FormatError
// that names the member.

namespace tandrel {

template <class T>
struct JsonCodec; // read(const Json&, std::string_view where) -> T ; write(const T&) -> Json

namespace json {

[[noreturn]] void throwTypeMismatch(std::string_view where, std::string_view expected, const Json& got);
[[noreturn]] void throwMissing(std::string_view key);
[[noreturn]] void throwNotObject(std::string_view where, const Json& got);

template <class T>
T read(const Json& value, std::string_view where = "value")
{
    return JsonCodec<T>::read(value, where);
}

template <class T>
Json write(const T& value)
{
    return JsonCodec<T>::write(value);
}

// The member, or nullptr when absent. `object` must be an object.
const Json* find(const Json& object, std::string_view key);

// Required member: missing (or null, unless T accepts null) raises.
template <class T>
T require(const Json& object, std::string_view key)
{
    if (!object.is_object())
        throwNotObject(key, object);
    const Json* member = find(object, key);
    if (!member)
        throwMissing(key);
    return JsonCodec<T>::read(*member, key);
}

// Optional member: missing or null gives nothing; present with the wrong type raises.
template <class T>
std::optional<T> optional(const Json& object, std::string_view key)
{
    if (!object.is_object())
        throwNotObject(key, object);
    const Json* member = find(object, key);
    if (!member || member->is_null())
        return std::nullopt;
    return JsonCodec<T>::read(*member, key);
}

// Member with a fallback for missing or null; the wrong type still raises.
template <class T>
T valueOr(const Json& object, std::string_view key, T fallback)
{
    auto value = optional<T>(object, key);
    return value ? std::move(*value) : std::move(fallback);
}

} // namespace json

// ---- scalars ----

template <>
struct JsonCodec<bool> {
    static bool read(const Json& v, std::string_view where)
    {
        if (!v.is_boolean())
            json::throwTypeMismatch(where, "a boolean", v);
        return v.get<bool>();
    }
    static Json write(bool v) { return v; }
};

template <>
struct JsonCodec<std::string> {
    static std::string read(const Json& v, std::string_view where)
    {
        if (!v.is_string())
            json::throwTypeMismatch(where, "a text", v);
        return v.get<std::string>();
    }
    static Json write(const std::string& v) { return v; }
};

template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct JsonCodec<T> {
    static T read(const Json& v, std::string_view where)
    {
        // Integers only: 1.5 or "1" is an error, never truncated; the range is the target type's.
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                json::throwTypeMismatch(where, "an integer in range", v);
            return static_cast<T>(u);
        }
        if (v.is_number_integer()) {
            const auto i = v.get<std::int64_t>();
            if constexpr (std::is_signed_v<T>) {
                if (i < static_cast<std::int64_t>(std::numeric_limits<T>::min())
                    || i > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
                    json::throwTypeMismatch(where, "an integer in range", v);
            } else {
                if (i < 0 || static_cast<std::uint64_t>(i) > std::numeric_limits<T>::max())
                    json::throwTypeMismatch(where, "an integer in range", v);
            }
            return static_cast<T>(i);
        }
        json::throwTypeMismatch(where, "an integer", v);
    }
    static Json write(T v) { return v; }
};

template <>
struct JsonCodec<double> {
    // Real-valued members accept integers (agents write -6 for -6.0).
    static double read(const Json& v, std::string_view where)
    {
        if (!v.is_number())
            json::throwTypeMismatch(where, "a number", v);
        return v.get<double>();
    }
    static Json write(double v) { return v; }
};

template <>
struct JsonCodec<Json> {
    static Json read(const Json& v, std::string_view) { return v; }
    static Json write(const Json& v) { return v; }
};

// ---- containers ----

template <class T>
struct JsonCodec<std::optional<T>> {
    static std::optional<T> read(const Json& v, std::string_view where)
    {
        if (v.is_null())
            return std::nullopt;
        return JsonCodec<T>::read(v, where);
    }
    static Json write(const std::optional<T>& v) { return v ? JsonCodec<T>::write(*v) : Json(nullptr); }
};

template <class T>
struct JsonCodec<std::vector<T>> {
    static std::vector<T> read(const Json& v, std::string_view where)
    {
        if (!v.is_array())
            json::throwTypeMismatch(where, "a list", v);
        std::vector<T> out;
        out.reserve(v.size());
        for (const auto& element : v)
            out.push_back(JsonCodec<T>::read(element, where));
        return out;
    }
    static Json write(const std::vector<T>& v)
    {
        Json out = Json::array();
        for (const auto& element : v)
            out.push_back(JsonCodec<T>::write(element));
        return out;
    }
};

template <class T>
struct JsonCodec<std::map<std::string, T>> {
    static std::map<std::string, T> read(const Json& v, std::string_view where)
    {
        if (!v.is_object())
            json::throwNotObject(where, v);
        std::map<std::string, T> out;
        for (auto it = v.begin(); it != v.end(); ++it)
            out.emplace(it.key(), JsonCodec<T>::read(it.value(), it.key()));
        return out;
    }
    static Json write(const std::map<std::string, T>& v)
    {
        Json out = Json::object();
        // The map's keys are distinct: appended, not looked up one by one (that is quadratic).
        auto& members = static_cast<typename Json::object_t::Container&>(out.get_ref<Json::object_t&>());
        members.reserve(v.size());
        for (const auto& [key, value] : v)
            members.emplace_back(key, JsonCodec<T>::write(value));
        return out;
    }
};

// ---- enums: written and read by their name ----

template <TabledEnum E>
struct JsonCodec<E> {
    static E read(const Json& v, std::string_view where)
    {
        if (!v.is_string())
            json::throwTypeMismatch(where, "a text", v);
        const auto text = v.get<std::string>();
        if (auto value = enumFromName<E>(text))
            return *value;
        throw FormatError("Unknown value \"" + text + "\" for \"" + std::string(where) + "\"");
    }
    static Json write(E v) { return std::string(enumName(v)); }
};

// ---- records ----

enum class FieldRule {
    Required,     // missing raises; an optional member may be null
    Defaulted,    // missing or null keeps the record's default value
    OmitIfAbsent, // an empty optional is left out when written; missing reads as empty
};

template <class R, class T>
struct JsonField {
    std::string_view key;
    T R::*member;
    FieldRule rule = FieldRule::Required;
};

template <class R, class T>
constexpr JsonField<R, T> field(std::string_view key, T R::*member, FieldRule rule = FieldRule::Required)
{
    return {key, member, rule};
}

// A record declares `static constexpr auto jsonFields()` returning a tuple of fields, in the
// order its JSON writes them.
template <class R>
concept JsonRecord = requires { R::jsonFields(); };

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <JsonRecord R>
Json recordToJson(const R& record)
{
    Json out = Json::object();
    // A record's keys are distinct, so members are appended directly instead of looked up one
    // by one (a lookup in an ordered object is linear).
    auto& members = static_cast<typename Json::object_t::Container&>(out.get_ref<Json::object_t&>());
    std::apply(
        [&](const auto&... fields) {
            members.reserve(sizeof...(fields));
            (
                [&](const auto& f) {
                    const auto& value = record.*(f.member);
                    using T = std::remove_cvref_t<decltype(value)>;
                    if constexpr (IsOptional<T>::value) {
                        if (f.rule == FieldRule::OmitIfAbsent && !value)
                            return;
                    }
                    members.emplace_back(std::string(f.key), JsonCodec<T>::write(value));
                }(fields),
                ...);
        },
        R::jsonFields());
    return out;
}

template <JsonRecord R>
R recordFromJson(const Json& object, std::string_view where = "record")
{
    if (!object.is_object())
        json::throwNotObject(where, object);
    R record{};
    std::apply(
        [&](const auto&... fields) {
            (
                [&](const auto& f) {
                    using T = std::remove_cvref_t<decltype(record.*(f.member))>;
                    const Json* member = json::find(object, f.key);
                    if (!member) {
                        if (f.rule == FieldRule::Required && !IsOptional<T>::value)
                            json::throwMissing(f.key);
                        return;
                    }
                    if (member->is_null() && f.rule == FieldRule::Defaulted)
                        return;
                    record.*(f.member) = JsonCodec<T>::read(*member, f.key);
                }(fields),
                ...);
        },
        R::jsonFields());
    return record;
}

template <JsonRecord R>
struct JsonCodec<R> {
    static R read(const Json& v, std::string_view where) { return recordFromJson<R>(v, where); }
    static Json write(const R& v) { return recordToJson(v); }
};

} // namespace tandrel
