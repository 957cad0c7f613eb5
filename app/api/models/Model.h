#pragma once

#include "api/models/ModelError.h"
#include "api/models/ModelValues.h"
#include "core/json/EnumTable.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// The one machinery behind every backend model. A model is a plain struct deriving from
// Model<Self> that names itself (`modelName`) and lists its fields once (`fields()`); from that
// list come its builder with the build-time checks, equality and hash, the text form, and the
// object form (read and written) and list form (written). Enums are tabled enums that also name
// their type (`enumTypeName`). Reading never throws: it returns a Result all the way up, so an
// any-of union can try every member cheaply; the entry points at the bottom raise.

namespace tandrel::api {

using tandrel::EnumEntry;

// required: must hold a value when built, always written. optional: left out while absent.
// nullable: may be absent, written as null while absent.
enum class FieldKind { required, optional, nullable };

template <class R, class M>
struct ModelField {
    std::string_view name; // the field's name: builder, text form and build errors
    std::string_view key;  // its key in the written forms
    M R::*member;
    FieldKind kind;
};

template <class R, class M>
constexpr ModelField<R, M> requiredField(std::string_view name, M R::*member)
{
    return {name, name, member, FieldKind::required};
}
template <class R, class M>
constexpr ModelField<R, M> requiredField(std::string_view name, std::string_view key, M R::*member)
{
    return {name, key, member, FieldKind::required};
}
template <class R, class M>
constexpr ModelField<R, std::optional<M>> optionalField(std::string_view name, std::optional<M> R::*member)
{
    return {name, name, member, FieldKind::optional};
}
template <class R, class M>
constexpr ModelField<R, std::optional<M>> optionalField(std::string_view name, std::string_view key,
                                                        std::optional<M> R::*member)
{
    return {name, key, member, FieldKind::optional};
}
template <class R, class M>
constexpr ModelField<R, std::optional<M>> nullableField(std::string_view name, std::optional<M> R::*member)
{
    return {name, name, member, FieldKind::nullable};
}

// ---- type traits ----

template <class T>
struct UnwrapOptional {
    using type = T;
};
template <class T>
struct UnwrapOptional<std::optional<T>> {
    using type = T;
};

template <class T>
struct IsList : std::false_type {};
template <class E>
struct IsList<std::vector<E>> : std::true_type {};

template <class... Ms>
class AnyOf;
template <class T>
struct IsAnyOf : std::false_type {};
template <class... Ms>
struct IsAnyOf<AnyOf<Ms...>> : std::true_type {};

template <class T>
concept ModelType = requires {
    { T::modelName } -> std::convertible_to<std::string_view>;
    T::fields();
};

template <class T>
concept ModelEnum = tandrel::TabledEnum<T> && requires(T e) {
    { enumTypeName(e) } -> std::convertible_to<std::string_view>;
};

// A model whose one field `anyOf` is the whole value on the wire.
template <class T>
concept AnyOfWrapper = ModelType<T> && requires { T::isAnyOfWrapper; };

template <class R>
inline constexpr std::size_t fieldCount = std::tuple_size_v<decltype(R::fields())>;

template <class R, std::size_t I>
using FieldMember = std::remove_cvref_t<decltype(std::declval<const R&>().*(std::get<I>(R::fields()).member))>;

template <class R, std::size_t I>
using FieldValue = typename UnwrapOptional<FieldMember<R, I>>::type;

template <class A, class B>
constexpr bool sameMember(A a, B b)
{
    if constexpr (std::is_same_v<A, B>)
        return a == b;
    else
        return false;
}

template <class R, auto Member>
constexpr std::size_t fieldIndexOf()
{
    return []<std::size_t... I>(std::index_sequence<I...>) {
        std::size_t index = sizeof...(I);
        (void)((sameMember(std::get<I>(R::fields()).member, Member) && (index = I, true)) || ...);
        return index;
    }(std::make_index_sequence<fieldCount<R>>{});
}

// Calls f(std::integral_constant<I>) for each field in order while f returns true.
template <class R, class F>
constexpr bool forEachFieldWhile(F&& f)
{
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return (f(std::integral_constant<std::size_t, I>{}) && ...);
    }(std::make_index_sequence<fieldCount<R>>{});
}

// ---- any-of values ----

// The members of a union that read, by member index, in index order.
template <class... Ms>
class AnyOf {
public:
    static constexpr std::size_t memberCount = sizeof...(Ms);
    using Members = std::tuple<std::optional<Ms>...>;

    template <std::size_t I, class V>
    static AnyOf of(V&& value)
    {
        AnyOf result;
        std::get<I>(result.members_) = std::forward<V>(value);
        return result;
    }

    template <std::size_t I>
    const auto& get() const
    {
        return std::get<I>(members_);
    }
    template <std::size_t I>
    auto& get()
    {
        return std::get<I>(members_);
    }

    bool empty() const { return heldCount() == 0; }
    std::size_t heldCount() const
    {
        return std::apply([](const auto&... m) { return (std::size_t{0} + ... + (m ? 1u : 0u)); }, members_);
    }
    // Index of the first held member; memberCount when none is.
    std::size_t firstIndex() const
    {
        std::size_t index = memberCount;
        forEachHeld([&](auto i, const auto&) {
            if (index == memberCount)
                index = decltype(i)::value;
        });
        return index;
    }

    // f(std::integral_constant<I>, const Member&) for every held member in index order.
    template <class F>
    void forEachHeld(F&& f) const
    {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (
                [&] {
                    if (const auto& m = std::get<I>(members_))
                        f(std::integral_constant<std::size_t, I>{}, *m);
                }(),
                ...);
        }(std::index_sequence_for<Ms...>{});
    }

    // f(const Member&) on the first held member (callers take the first entry).
    template <class F>
    void visitFirst(F&& f) const
    {
        bool done = false;
        forEachHeld([&](auto, const auto& member) {
            if (!done) {
                done = true;
                f(member);
            }
        });
    }

    friend bool operator==(const AnyOf&, const AnyOf&) = default;

private:
    Members members_;
};

// ---- builders ----

// Not constrained: a model names its builder inside its own (still incomplete) declaration.
template <class R>
class Builder;

// A nested model inside a builder: absent, a built value taken wholesale, or a nested builder.
// A value becomes a builder (seeded from it) only when someone edits it.
template <ModelType M>
struct NestedSlot {
    std::variant<std::monostate, M, Builder<M>> state;

    bool present() const { return state.index() != 0; }
    Builder<M>& touch();
    // Builds what is held, or an empty builder (with its defaults) when nothing is.
    Result<M> build() &&;
    Result<M> build() const&;
};

template <class T>
struct SlotFor {
    using type = std::optional<T>;
};
template <ModelType M>
struct SlotFor<M> {
    using type = NestedSlot<M>;
};

template <class R, class Seq = std::make_index_sequence<fieldCount<R>>>
struct SlotsOf;
template <class R, std::size_t... I>
struct SlotsOf<R, std::index_sequence<I...>> {
    using type = std::tuple<typename SlotFor<FieldValue<R, I>>::type...>;
};

template <ModelType R>
Result<R> buildModel(Builder<R>&& builder);

template <class R>
class Builder {
public:
    template <auto Member>
    using ValueOf = FieldValue<R, fieldIndexOf<R, Member>()>;

    // A new builder holds the model's declared defaults (`applyDefaults`), nothing else.
    Builder()
    {
        if constexpr (requires(Builder<R>& b) { R::applyDefaults(b); })
            R::applyDefaults(*this);
    }

    // Seeded from a built value: its fields, nested values kept until edited.
    explicit Builder(const R& from)
    {
        forEachFieldWhile<R>([&](auto i) {
            constexpr std::size_t I = decltype(i)::value;
            constexpr auto field = std::get<I>(R::fields());
            using V = FieldValue<R, I>;
            const auto& value = from.*(field.member);
            auto& slot = std::get<I>(slots_);
            if constexpr (ModelType<V>) {
                if constexpr (field.kind == FieldKind::required)
                    slot.state = value;
                else if (value)
                    slot.state = *value;
            } else {
                slot = value;
            }
            return true;
        });
    }

    // Sets a field; a nested model is taken wholesale.
    template <auto Member>
    Builder& set(ValueOf<Member> value)
    {
        auto& slot = std::get<fieldIndexOf<R, Member>()>(slots_);
        if constexpr (ModelType<ValueOf<Member>>)
            slot.state = std::move(value);
        else
            slot = std::move(value);
        return *this;
    }

    template <auto Member>
    Builder& clear()
    {
        auto& slot = std::get<fieldIndexOf<R, Member>()>(slots_);
        if constexpr (ModelType<ValueOf<Member>>)
            slot.state = std::monostate{};
        else
            slot.reset();
        return *this;
    }

    // The held value of a plain field (text, number, enum, list, any-of), absent or not.
    template <auto Member>
        requires(!ModelType<ValueOf<Member>>)
    std::optional<ValueOf<Member>>& value()
    {
        return std::get<fieldIndexOf<R, Member>()>(slots_);
    }
    template <auto Member>
        requires(!ModelType<ValueOf<Member>>)
    const std::optional<ValueOf<Member>>& value() const
    {
        return std::get<fieldIndexOf<R, Member>()>(slots_);
    }

    // The nested builder of a model field, made (with its defaults) on first touch.
    template <auto Member>
        requires ModelType<ValueOf<Member>>
    Builder<ValueOf<Member>>& nested()
    {
        return std::get<fieldIndexOf<R, Member>()>(slots_).touch();
    }

    template <auto Member>
        requires ModelType<ValueOf<Member>>
    bool has() const
    {
        return std::get<fieldIndexOf<R, Member>()>(slots_).present();
    }

    // The list of a list field, made empty on first touch.
    template <auto Member>
        requires IsList<ValueOf<Member>>::value
    ValueOf<Member>& list()
    {
        auto& slot = std::get<fieldIndexOf<R, Member>()>(slots_);
        if (!slot)
            slot.emplace();
        return *slot;
    }

    template <class F>
    Builder& update(F&& f)
    {
        std::forward<F>(f)(*this);
        return *this;
    }

    // Raise NullFieldError / NestedFieldError as the checks say.
    R build() const& { return Builder(*this).tryBuild().take(); }
    R build() && { return std::move(*this).tryBuild().take(); }
    Result<R> tryBuild() const& { return buildModel<R>(Builder(*this)); }
    Result<R> tryBuild() && { return buildModel<R>(std::move(*this)); }

    template <std::size_t I>
    auto& slotAt()
    {
        return std::get<I>(slots_);
    }
    template <std::size_t I>
    const auto& slotAt() const
    {
        return std::get<I>(slots_);
    }

private:
    typename SlotsOf<R>::type slots_;
};

template <ModelType M>
Builder<M>& NestedSlot<M>::touch()
{
    if (state.index() == 0)
        state.template emplace<2>();
    else if (state.index() == 1) {
        Builder<M> seeded(std::get<1>(state));
        state = std::move(seeded);
    }
    return std::get<2>(state);
}

template <ModelType M>
Result<M> NestedSlot<M>::build() &&
{
    if (state.index() == 1)
        return std::get<1>(std::move(state));
    if (state.index() == 2)
        return std::get<2>(std::move(state)).tryBuild();
    return Builder<M>().tryBuild();
}

template <ModelType M>
Result<M> NestedSlot<M>::build() const&
{
    if (state.index() == 1)
        return std::get<1>(state);
    if (state.index() == 2)
        return std::get<2>(state).tryBuild();
    return Builder<M>().tryBuild();
}

// Required fields are checked in field order and nested builders built as they come; when
// anything fails, the first nested builder that fails names the failure instead.
template <ModelType R>
Result<R> buildModel(Builder<R>&& builder)
{
    R out{};
    std::optional<ModelError> failure;
    std::size_t failedAt = 0;
    forEachFieldWhile<R>([&](auto i) {
        constexpr std::size_t I = decltype(i)::value;
        constexpr auto field = std::get<I>(R::fields());
        using V = FieldValue<R, I>;
        auto& slot = builder.template slotAt<I>();
        auto& target = out.*(field.member);
        if constexpr (ModelType<V>) {
            if (field.kind == FieldKind::required || slot.present()) {
                auto built = std::move(slot).build();
                if (!built) {
                    failure = ModelError::nestedField(R::modelName, field.name, built.error().message);
                    return false;
                }
                target = std::move(built).value();
            }
        } else if constexpr (field.kind == FieldKind::required) {
            if constexpr (IsList<V>::value) {
                // A required list is never missing: it builds empty.
                if (slot)
                    target = std::move(*slot);
            } else {
                if (!slot) {
                    failure = ModelError::nullField(R::modelName, field.name);
                    failedAt = I;
                    return false;
                }
                target = std::move(*slot);
            }
        } else {
            target = std::move(slot);
        }
        return true;
    });
    if (!failure)
        return out;
    if (failure->kind == ModelErrorKind::nullField) {
        // Nested builders past the missing field were not built yet; the first that fails wins.
        std::optional<ModelError> nested;
        forEachFieldWhile<R>([&](auto i) {
            constexpr std::size_t I = decltype(i)::value;
            constexpr auto field = std::get<I>(R::fields());
            using V = FieldValue<R, I>;
            if constexpr (ModelType<V>) {
                const auto& slot = builder.template slotAt<I>();
                if (I > failedAt && (field.kind == FieldKind::required || slot.present())) {
                    auto built = slot.build();
                    if (!built) {
                        nested = ModelError::nestedField(R::modelName, field.name, built.error().message);
                        return false;
                    }
                }
            }
            return true;
        });
        if (nested)
            return std::move(*nested);
    }
    return std::move(*failure);
}

// ---- the value machinery, one function per concern, dispatched on the value's type ----

struct ReadContext {
    int depth = 0;
};

template <class T>
std::string typeName();
template <class T>
Result<T> readValue(const Json& json, ReadContext& ctx);
template <class T>
Result<T> readAs(const Json& json, ReadContext& ctx, bool nullable = false);
template <class T>
Json writeObject(const T& value);
template <class T>
Json writeList(const T& value);
template <class T>
void appendText(const T& value, std::string& out);
template <class T>
std::uint32_t hashOf(const T& value);

template <class T>
std::string typeName()
{
    if constexpr (std::is_same_v<T, std::string>)
        return "String";
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return "int";
    else if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_same_v<T, Number>)
        return "num";
    else if constexpr (std::is_same_v<T, JsonValue>)
        return "JsonObject";
    else if constexpr (std::is_same_v<T, DateTime>)
        return "DateTime";
    else if constexpr (std::is_same_v<T, Date>)
        return "Date";
    else if constexpr (ModelEnum<T>)
        return std::string(enumTypeName(T{}));
    else if constexpr (ModelType<T>)
        return std::string(T::modelName);
    else if constexpr (IsList<T>::value)
        return "BuiltList<" + typeName<typename T::value_type>() + ">";
    else if constexpr (IsAnyOf<T>::value)
        return []<class... Ms>(std::type_identity<AnyOf<Ms...>>) {
            std::string text = "AnyOf<";
            bool first = true;
            ((text += (first ? "" : ", "), text += typeName<Ms>(), first = false), ...);
            return text + ">";
        }(std::type_identity<T>{});
    else
        static_assert(sizeof(T) == 0, "not a model value type");
}

namespace detail {

class DepthGuard {
public:
    explicit DepthGuard(ReadContext& ctx) : ctx_(ctx) { ++ctx_.depth; }
    ~DepthGuard() { --ctx_.depth; }
    bool exceeded() const { return ctx_.depth > kMaxReadDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    ReadContext& ctx_;
};

ModelError tooDeep();
ModelError textTooLong();
ModelError listTooLong();
ModelError unknownEnumMember(std::string_view text);

template <ModelEnum E>
Result<E> readEnum(const Json& json)
{
    // The wire text first, then the member name; a value that is not text counts as "".
    static const std::string empty;
    const std::string& text = json.is_string() ? json.get_ref<const std::string&>() : empty;
    if (json.is_string())
        if (auto member = tandrel::enumFromText<E>(text))
            return *member;
    if (auto member = tandrel::enumFromName<E>(text))
        return *member;
    return unknownEnumMember(text);
}

template <class... Ms>
Result<AnyOf<Ms...>> readAnyOf(const Json& json, ReadContext& ctx)
{
    using A = AnyOf<Ms...>;
    if constexpr (sizeof...(Ms) == 0) {
        return ModelError::argument("Provide possible types in parameters");
    } else {
        A result;
        // Every member is tried; failures are passed over, successes kept under their index.
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (
                [&] {
                    using M = std::tuple_element_t<I, std::tuple<Ms...>>;
                    if (auto member = readAs<M>(json, ctx))
                        result.template get<I>() = std::move(member).value();
                }(),
                ...);
        }(std::index_sequence_for<Ms...>{});
        if (result.empty())
            return ModelError::unsupported("failed to deserialize to any of the provided types: " + typeName<A>());
        return result;
    }
}

template <ModelType R>
Result<R> readModel(const Json& json, ReadContext& ctx)
{
    if constexpr (AnyOfWrapper<R>) {
        // The union is read from the whole value: a wrapper has no object of its own.
        auto members = readAs<FieldValue<R, 0>>(json, ctx);
        if (!members)
            return std::move(members).error();
        Builder<R> builder;
        builder.template slotAt<0>() = std::move(members).value();
        return buildModel<R>(std::move(builder));
    } else {
        if (!json.is_object())
            return ModelError::typeMismatch("an object", json);
        Builder<R> builder;
        for (const auto& member : json.get_ref<const Json::object_t&>()) {
            // Plain references, not a structured binding: clang before 16 cannot capture those.
            const auto& key = member.first;
            const auto& value = member.second;
            // Null reads as absent; keys that name no field are ignored.
            if (value.is_null())
                continue;
            std::optional<ModelError> failure;
            forEachFieldWhile<R>([&](auto i) {
                constexpr std::size_t I = decltype(i)::value;
                constexpr auto field = std::get<I>(R::fields());
                if (field.key != key)
                    return true;
                using V = FieldValue<R, I>;
                auto read = readAs<V>(value, ctx, field.kind == FieldKind::nullable);
                if (!read)
                    failure = std::move(read).error();
                else if constexpr (ModelType<V>)
                    builder.template slotAt<I>().state = std::move(read).value();
                else
                    builder.template slotAt<I>() = std::move(read).value();
                return false;
            });
            if (failure)
                return std::move(*failure);
        }
        return buildModel<R>(std::move(builder));
    }
}

template <class... Ms>
constexpr bool allModelMembers(std::type_identity<AnyOf<Ms...>>)
{
    return (ModelType<Ms> && ...);
}

} // namespace detail

template <class T>
Result<T> readValue(const Json& json, ReadContext& ctx)
{
    if constexpr (std::is_same_v<T, std::string>) {
        if (!json.is_string())
            return ModelError::typeMismatch("a text", json);
        const auto& text = json.get_ref<const std::string&>();
        if (text.size() > kMaxTextBytes)
            return detail::textTooLong();
        return text;
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        if (json.is_number_unsigned()) {
            if (json.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
                return ModelError::typeMismatch("an integer in the 64-bit range", json);
            return static_cast<std::int64_t>(json.get<std::uint64_t>());
        }
        if (json.is_number_integer())
            return json.get<std::int64_t>();
        return ModelError::typeMismatch("an integer", json);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!json.is_boolean())
            return ModelError::typeMismatch("a boolean", json);
        return json.get<bool>();
    } else if constexpr (std::is_same_v<T, Number>) {
        return Number::fromJson(json);
    } else if constexpr (std::is_same_v<T, JsonValue>) {
        if (ctx.depth + jsonDepth(json, kMaxReadDepth - ctx.depth + 1) > kMaxReadDepth)
            return detail::tooDeep();
        return JsonValue(json);
    } else if constexpr (std::is_same_v<T, DateTime> || std::is_same_v<T, Date>) {
        if (!json.is_string())
            return ModelError::typeMismatch("a text", json);
        return T::parse(json.get_ref<const std::string&>());
    } else if constexpr (ModelEnum<T>) {
        return detail::readEnum<T>(json);
    } else if constexpr (ModelType<T>) {
        detail::DepthGuard guard(ctx);
        if (guard.exceeded())
            return detail::tooDeep();
        return detail::readModel<T>(json, ctx);
    } else if constexpr (IsList<T>::value) {
        using E = typename T::value_type;
        if (!json.is_array())
            return ModelError::typeMismatch("a list", json);
        if (json.size() > kMaxListItems)
            return detail::listTooLong();
        detail::DepthGuard guard(ctx);
        if (guard.exceeded())
            return detail::tooDeep();
        T list;
        list.reserve(json.size());
        for (const auto& element : json) {
            auto read = readAs<E>(element, ctx);
            if (!read)
                return std::move(read).error();
            list.push_back(std::move(read).value());
        }
        return list;
    } else if constexpr (IsAnyOf<T>::value) {
        detail::DepthGuard guard(ctx);
        if (guard.exceeded())
            return detail::tooDeep();
        return []<class... Ms>(std::type_identity<AnyOf<Ms...>>, const Json& j, ReadContext& c) {
            return detail::readAnyOf<Ms...>(j, c);
        }(std::type_identity<T>{}, json, ctx);
    } else {
        static_assert(sizeof(T) == 0, "not a model value type");
    }
}

// Reads a value of a declared type; a failure is wrapped in the read error naming that type.
template <class T>
Result<T> readAs(const Json& json, ReadContext& ctx, bool nullable)
{
    auto read = readValue<T>(json, ctx);
    if (read)
        return read;
    return ModelError::read(nullable ? typeName<T>() + "?" : typeName<T>(), read.error());
}

template <class T>
Json writeObject(const T& value)
{
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::int64_t> || std::is_same_v<T, bool>) {
        return value;
    } else if constexpr (std::is_same_v<T, Number>) {
        return value.toJson();
    } else if constexpr (std::is_same_v<T, JsonValue>) {
        return value.json();
    } else if constexpr (std::is_same_v<T, DateTime>) {
        return value.toIso8601();
    } else if constexpr (std::is_same_v<T, Date>) {
        return value.toString();
    } else if constexpr (ModelEnum<T>) {
        return std::string(tandrel::enumText(value));
    } else if constexpr (AnyOfWrapper<T>) {
        return writeObject(value.anyOf);
    } else if constexpr (ModelType<T>) {
        Json out = Json::object();
        // Keys are distinct, so members are appended instead of looked up one by one.
        auto& members = static_cast<typename Json::object_t::Container&>(out.get_ref<Json::object_t&>());
        members.reserve(fieldCount<T>);
        forEachFieldWhile<T>([&](auto i) {
            constexpr auto field = std::get<decltype(i)::value>(T::fields());
            const auto& member = value.*(field.member);
            if constexpr (field.kind == FieldKind::required)
                members.emplace_back(std::string(field.key), writeObject(member));
            else if (member)
                members.emplace_back(std::string(field.key), writeObject(*member));
            else if constexpr (field.kind == FieldKind::nullable)
                members.emplace_back(std::string(field.key), Json(nullptr));
            return true;
        });
        return out;
    } else if constexpr (IsList<T>::value) {
        Json out = Json::array();
        out.get_ref<Json::array_t&>().reserve(value.size());
        for (const auto& element : value)
            out.push_back(writeObject(element));
        return out;
    } else if constexpr (IsAnyOf<T>::value) {
        if constexpr (detail::allModelMembers(std::type_identity<T>{})) {
            // Every held member's keys, merged in index order; a later value replaces an earlier.
            Json out = Json::object();
            value.forEachHeld([&](auto, const auto& member) {
                Json part = writeObject(member);
                for (auto& [key, element] : part.template get_ref<Json::object_t&>())
                    out[key] = std::move(element);
            });
            return out;
        } else {
            Json out;
            value.visitFirst([&](const auto& member) { out = writeObject(member); });
            return out;
        }
    } else {
        static_assert(sizeof(T) == 0, "not a model value type");
    }
}

template <class T>
Json writeList(const T& value)
{
    if constexpr (AnyOfWrapper<T>) {
        return writeList(value.anyOf);
    } else if constexpr (ModelType<T>) {
        // key, value, key, value ... with nested models as their own flat lists.
        Json out = Json::array();
        auto& items = out.get_ref<Json::array_t&>();
        items.reserve(2 * fieldCount<T>);
        forEachFieldWhile<T>([&](auto i) {
            constexpr auto field = std::get<decltype(i)::value>(T::fields());
            const auto& member = value.*(field.member);
            if constexpr (field.kind == FieldKind::required) {
                items.emplace_back(std::string(field.key));
                items.push_back(writeList(member));
            } else if (member) {
                items.emplace_back(std::string(field.key));
                items.push_back(writeList(*member));
            } else if constexpr (field.kind == FieldKind::nullable) {
                items.emplace_back(std::string(field.key));
                items.emplace_back(nullptr);
            }
            return true;
        });
        return out;
    } else if constexpr (IsList<T>::value) {
        Json out = Json::array();
        for (const auto& element : value)
            out.push_back(writeList(element));
        return out;
    } else if constexpr (IsAnyOf<T>::value) {
        // The first held member alone, by its own type.
        Json out;
        value.visitFirst([&](const auto& member) { out = writeList(member); });
        return out;
    } else {
        return writeObject(value);
    }
}

template <class T>
void appendText(const T& value, std::string& out)
{
    if constexpr (std::is_same_v<T, std::string>) {
        out += value;
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        out += std::to_string(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (std::is_same_v<T, Number> || std::is_same_v<T, DateTime> || std::is_same_v<T, Date>) {
        out += value.toString();
    } else if constexpr (std::is_same_v<T, JsonValue>) {
        value.appendText(out);
    } else if constexpr (ModelEnum<T>) {
        out += tandrel::enumName(value);
    } else if constexpr (ModelType<T>) {
        out += T::modelName;
        out += " {\n";
        {
            TextIndentScope indent;
            forEachFieldWhile<T>([&](auto i) {
                constexpr auto field = std::get<decltype(i)::value>(T::fields());
                const auto& member = value.*(field.member);
                const auto line = [&](const auto& shown) {
                    out.append(static_cast<std::size_t>(textIndent()), ' ');
                    out += field.name;
                    out += '=';
                    appendText(shown, out);
                    out += ",\n";
                };
                if constexpr (field.kind == FieldKind::required)
                    line(member);
                else if (member)
                    line(*member);
                return true;
            });
        }
        out.append(static_cast<std::size_t>(textIndent()), ' ');
        out += '}';
    } else if constexpr (IsList<T>::value) {
        out += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first)
                out += ", ";
            first = false;
            appendText(element, out);
        }
        out += ']';
    } else if constexpr (IsAnyOf<T>::value) {
        out += '{';
        bool first = true;
        value.forEachHeld([&](auto i, const auto& member) {
            if (!first)
                out += ", ";
            first = false;
            out += std::to_string(decltype(i)::value);
            out += ": ";
            appendText(member, out);
        });
        out += '}';
    } else {
        static_assert(sizeof(T) == 0, "not a model value type");
    }
}

template <class T>
std::uint32_t hashOf(const T& value)
{
    if constexpr (std::is_same_v<T, std::string>) {
        return hashText(value);
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return hashInteger(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? 1231 : 1237;
    } else if constexpr (std::is_same_v<T, Number> || std::is_same_v<T, JsonValue> || std::is_same_v<T, DateTime>
                         || std::is_same_v<T, Date>) {
        return value.hash();
    } else if constexpr (ModelEnum<T>) {
        return hashCombine(hashText(enumTypeName(T{})), static_cast<std::uint32_t>(tandrel::enumIndex(value)));
    } else if constexpr (ModelType<T>) {
        std::uint32_t hash = 0;
        forEachFieldWhile<T>([&](auto i) {
            constexpr auto field = std::get<decltype(i)::value>(T::fields());
            const auto& member = value.*(field.member);
            if constexpr (field.kind == FieldKind::required)
                hash = hashCombine(hash, hashOf(member));
            else
                hash = hashCombine(hash, member ? hashOf(*member) : 0);
            return true;
        });
        return hashFinish(hash);
    } else if constexpr (IsList<T>::value) {
        std::uint32_t hash = 0;
        for (const auto& element : value)
            hash = hashCombine(hash, hashOf(element));
        return hashFinish(hash);
    } else if constexpr (IsAnyOf<T>::value) {
        std::uint32_t hash = 0;
        value.forEachHeld([&](auto i, const auto& member) {
            hash = hashCombine(hash, static_cast<std::uint32_t>(decltype(i)::value));
            hash = hashCombine(hash, hashOf(member));
        });
        return hashFinish(hash);
    } else {
        static_assert(sizeof(T) == 0, "not a model value type");
    }
}

template <ModelType R>
bool modelEquals(const R& a, const R& b)
{
    return forEachFieldWhile<R>([&](auto i) {
        constexpr auto field = std::get<decltype(i)::value>(R::fields());
        return a.*(field.member) == b.*(field.member);
    });
}

// ---- the base of every model ----

template <class R>
struct Model {
    // A new builder (defaults applied), `update` applied to it, then built.
    template <class F>
    static R create(F&& update)
    {
        Builder<R> builder;
        std::forward<F>(update)(builder);
        return std::move(builder).build();
    }
    static Builder<R> builder() { return Builder<R>(); }
    Builder<R> toBuilder() const { return Builder<R>(self()); }

    std::string toString() const
    {
        std::string out;
        appendText(self(), out);
        return out;
    }
    std::size_t hashCode() const { return hashOf(self()); }

    friend bool operator==(const R& a, const R& b) { return modelEquals(a, b); }

private:
    const R& self() const { return static_cast<const R&>(*this); }
};

// ---- entry points for routes and callers ----

// Object form (the wire) to a model or any model value; a failure as a value.
template <class T>
Result<T> tryReadObjectForm(const Json& json)
{
    ReadContext ctx;
    return readAs<T>(json, ctx);
}

// Object form to a value; raises ReadError (its cause's kind kept) on any failure.
template <class T>
T readObjectForm(const Json& json)
{
    return tryReadObjectForm<T>(json).take();
}

// The wire form. Only a date-time outside UTC can fail (ArgumentError).
template <class T>
Json writeObjectForm(const T& value)
{
    return writeObject(value);
}

// The flat key, value, key, value ... list the agent runtime turns into operation data.
template <class T>
Json writeListForm(const T& value)
{
    return writeList(value);
}

template <class T>
std::string textForm(const T& value)
{
    std::string out;
    appendText(value, out);
    return out;
}

// The member of this name; ArgumentError carrying the name otherwise.
template <ModelEnum E>
E valueOf(std::string_view name)
{
    if (auto member = tandrel::enumFromName<E>(name))
        return *member;
    detail::unknownEnumMember(name).raise();
}

} // namespace tandrel::api

// Each model's machinery is compiled once, in Models.cpp; its header declares it extern so that
// the units that use the model do not compile it again.
#define TANDREL_API_MODEL_TEMPLATES(prefix, X)                                                       \
    prefix template tandrel::api::Result<X> tandrel::api::readValue<X>(const tandrel::api::Json&,          \
                                                                     tandrel::api::ReadContext&);       \
    prefix template tandrel::api::Json tandrel::api::writeObject<X>(const X&);                           \
    prefix template tandrel::api::Json tandrel::api::writeList<X>(const X&);                             \
    prefix template void tandrel::api::appendText<X>(const X&, std::string&);                           \
    prefix template std::uint32_t tandrel::api::hashOf<X>(const X&);                                    \
    prefix template bool tandrel::api::modelEquals<X>(const X&, const X&);                              \
    prefix template tandrel::api::Result<X> tandrel::api::buildModel<X>(tandrel::api::Builder<X>&&);
#define TANDREL_API_EXTERN_MODEL(X) TANDREL_API_MODEL_TEMPLATES(extern, tandrel::api::X)

template <tandrel::api::ModelType R>
struct std::hash<R> {
    std::size_t operator()(const R& value) const { return value.hashCode(); }
};
