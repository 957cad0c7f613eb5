#pragma once

#include "core/errors/AppError.h"
#include "core/json/EnumTable.h"
#include "core/json/Json.h"
#include "core/json/JsonCodec.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

// The backend's REST entities: plain records that list their fields once (`jsonFields()`, with
// the field's name beside its JSON key) and get their reader, writer, equality, hash and text
// form from that list. Writing is the shared recordToJson; reading follows the backend's own
// rules, which differ from the app's strict ones (numbers truncate, enums report their texts).

namespace tandrel {

// One field: the JSON key (for recordToJson), and the name the text form shows.
template <class R, class T>
struct EntityField : JsonField<R, T> {
    std::string_view name;
    bool hiddenInText = false;
};

template <class R, class T>
constexpr EntityField<R, T> entityField(std::string_view name, std::string_view key, T R::*member,
                                        FieldRule rule = FieldRule::Required)
{
    return {{key, member, rule}, name};
}

// A credential: written and read like any field, never shown in the text form.
template <class R, class T>
constexpr EntityField<R, T> secretField(std::string_view name, std::string_view key, T R::*member)
{
    return {{key, member, FieldRule::Required}, name, true};
}

template <class R>
concept EntityRecord = JsonRecord<R> && requires { R::entityName; };

// An entity enum names its type for the text form ("MessageSenderType.user"); the table's text is
// its wire text.
template <class E>
concept EntityEnum = TabledEnum<E> && requires(E e) { enumTypeName(e); };

namespace entity {

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using Element = T;
};

// ---- reading ----

// Any JSON number, as a 64-bit integer: reals are truncated toward zero, and anything outside
// the range (1e300, 2^64) is a type error.
std::int64_t readWholeNumber(const Json& value, std::string_view where);

[[noreturn]] void throwNull(std::string_view key);
[[noreturn]] void throwEnumMissing(std::string_view supported);
[[noreturn]] void throwEnumUnknown(const Json& value, std::string_view supported);

template <EntityEnum E>
std::string supportedTexts()
{
    std::string out;
    for (const auto& entry : tandrel::detail::enumTableStorage<E>) {
        if (!out.empty())
            out += ", ";
        out += entry.textOrName();
    }
    return out;
}

template <EntityEnum E>
E readEnum(const Json* value)
{
    if (!value || value->is_null())
        throwEnumMissing(supportedTexts<E>());
    if (value->is_string())
        if (auto found = enumFromText<E>(value->get_ref<const std::string&>()))
            return *found;
    throwEnumUnknown(*value, supportedTexts<E>());
}

template <class R>
R readEntity(const Json& object, std::string_view where);

// A present, non-null value of the field's type.
template <class T>
T readValue(const Json& value, std::string_view where)
{
    if constexpr (std::is_same_v<T, std::int64_t>)
        return readWholeNumber(value, where);
    else if constexpr (EntityEnum<T>)
        return readEnum<T>(&value);
    else if constexpr (EntityRecord<T>)
        return readEntity<T>(value, where);
    else if constexpr (IsVector<T>::value) {
        if (!value.is_array())
            json::throwTypeMismatch(where, "a list", value);
        T out;
        out.reserve(value.size());
        for (const auto& element : value)
            out.push_back(readValue<typename IsVector<T>::Element>(element, where));
        return out;
    } else
        return JsonCodec<T>::read(value, where);
}

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {
    using Inner = T;
};

template <class R>
R readEntity(const Json& object, std::string_view where)
{
    if (!object.is_object())
        json::throwNotObject(where, object);
    R record{};
    // Fields are read in table order, so the first failing key is the one reported.
    std::apply(
        [&](const auto&... fields) {
            (
                [&](const auto& f) {
                    using T = std::remove_cvref_t<decltype(record.*(f.member))>;
                    const Json* member = json::find(object, f.key);
                    if constexpr (EntityEnum<T>) {
                        record.*(f.member) = readEnum<T>(member);
                    } else if constexpr (IsOptional<T>::value) {
                        if (member && !member->is_null())
                            record.*(f.member) = readValue<typename IsOptional<T>::Inner>(*member, f.key);
                    } else {
                        if (!member || member->is_null()) {
                            if (f.rule == FieldRule::Defaulted)
                                return;
                            if (!member)
                                json::throwMissing(f.key);
                            throwNull(f.key);
                        }
                        record.*(f.member) = readValue<T>(*member, f.key);
                    }
                }(fields),
                ...);
        },
        R::jsonFields());
    return record;
}

// ---- equality and hash ----

bool jsonEqual(const Json& a, const Json& b);
std::size_t jsonHash(const Json& value);

inline void combine(std::size_t& seed, std::size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <class T>
bool valueEqual(const T& a, const T& b);

template <class T>
std::size_t valueHash(const T& value);

template <class R>
bool entityEqual(const R& a, const R& b)
{
    return std::apply([&](const auto&... fields) { return (valueEqual(a.*(fields.member), b.*(fields.member)) && ...); },
                      R::jsonFields());
}

template <class R>
std::size_t entityHash(const R& record)
{
    std::size_t seed = std::hash<std::string_view>{}(R::entityName);
    std::apply([&](const auto&... fields) { (combine(seed, valueHash(record.*(fields.member))), ...); },
               R::jsonFields());
    return seed;
}

template <class T>
bool valueEqual(const T& a, const T& b)
{
    if constexpr (std::is_same_v<T, Json>)
        return jsonEqual(a, b);
    else if constexpr (IsOptional<T>::value)
        return a.has_value() == b.has_value() && (!a || valueEqual(*a, *b));
    else if constexpr (IsVector<T>::value) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!valueEqual(a[i], b[i]))
                return false;
        return true;
    } else if constexpr (EntityRecord<T>)
        return entityEqual(a, b);
    else
        return a == b;
}

template <class T>
std::size_t valueHash(const T& value)
{
    if constexpr (std::is_same_v<T, Json>)
        return jsonHash(value);
    else if constexpr (IsOptional<T>::value)
        return value ? valueHash(*value) : 0x51ed270b27c2f0a1ULL;
    else if constexpr (IsVector<T>::value) {
        std::size_t seed = value.size();
        for (const auto& element : value)
            combine(seed, valueHash(element));
        return seed;
    } else if constexpr (EntityRecord<T>)
        return entityHash(value);
    else if constexpr (std::is_enum_v<T>)
        return std::hash<std::underlying_type_t<T>>{}(static_cast<std::underlying_type_t<T>>(value));
    else if constexpr (std::is_same_v<T, double>)
        return std::hash<double>{}(value == 0.0 ? 0.0 : value); // -0.0 equals 0.0
    else
        return std::hash<T>{}(value);
}

// ---- text form ----

// "12.0", "0.25": at least one digit after the point.
std::string realText(double value);
// {key: value, ...} and [a, b], texts unquoted, as the other text forms show values.
std::string jsonText(const Json& value);

template <class R>
std::string entityText(const R& record);

template <class T>
std::string valueText(const T& value)
{
    if constexpr (std::is_same_v<T, std::string>)
        return value;
    else if constexpr (std::is_same_v<T, bool>)
        return value ? "true" : "false";
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return std::to_string(value);
    else if constexpr (std::is_same_v<T, double>)
        return realText(value);
    else if constexpr (std::is_same_v<T, Json>)
        return jsonText(value);
    else if constexpr (EntityEnum<T>)
        return std::string(enumTypeName(value)) + "." + std::string(enumName(value));
    else if constexpr (IsOptional<T>::value)
        return value ? valueText(*value) : std::string("null");
    else if constexpr (IsVector<T>::value) {
        std::string out = "[";
        for (std::size_t i = 0; i < value.size(); ++i)
            out += (i ? ", " : "") + valueText(value[i]);
        return out + "]";
    } else if constexpr (EntityRecord<T>)
        return entityText(value);
    else
        return value.toString();
}

template <class R>
std::string entityText(const R& record)
{
    std::string out = std::string(R::entityName) + "(";
    bool first = true;
    std::apply(
        [&](const auto&... fields) {
            (
                [&](const auto& f) {
                    if (f.hiddenInText)
                        return;
                    out += first ? "" : ", ";
                    first = false;
                    out += std::string(f.name) + ": " + valueText(record.*(f.member));
                }(fields),
                ...);
        },
        R::jsonFields());
    return out + ")";
}

} // namespace entity

// Entity enums are written by their wire text.
template <EntityEnum E>
struct JsonCodec<E> {
    static E read(const Json& v, std::string_view) { return entity::readEnum<E>(&v); }
    static Json write(E v) { return std::string(enumText(v)); }
};

// The shared members of every entity, spelled once here.
#define TANDREL_ENTITY(Type)                                                                                 \
    static constexpr std::string_view entityName = #Type;                                                  \
    bool operator==(const Type& other) const { return ::tandrel::entity::entityEqual(*this, other); }       \
    std::string toString() const { return ::tandrel::entity::entityText(*this); }                          \
    Json toJson() const { return ::tandrel::recordToJson(*this); }                                         \
    static Type fromJson(const Json& json) { return ::tandrel::entity::readEntity<Type>(json, #Type); }

} // namespace tandrel

template <class R>
    requires tandrel::EntityRecord<R>
struct std::hash<R> {
    std::size_t operator()(const R& record) const noexcept { return tandrel::entity::entityHash(record); }
};
