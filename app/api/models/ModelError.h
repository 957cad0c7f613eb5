#pragma once

#include "core/errors/AppError.h"
#include "core/json/Json.h"

#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace tandrel::api {

using tandrel::Json;

// The kinds of failure a backend model can raise; each has its own exception type below.
enum class ModelErrorKind { nullField, nestedField, read, argument, type, unsupportedOperation };

// A failure carried as a value, so that reading can try alternatives without throwing.
struct ModelError {
    ModelErrorKind kind = ModelErrorKind::read;
    std::string message;
    // The innermost kind when reading wrapped the failure; equal to `kind` otherwise.
    ModelErrorKind causeKind = ModelErrorKind::read;

    [[noreturn]] void raise() const;

    static ModelError nullField(std::string_view className, std::string_view field);
    static ModelError nestedField(std::string_view className, std::string_view field, std::string_view inner);
    static ModelError read(std::string_view typeName, const ModelError& inner);
    static ModelError argument(std::string message);
    static ModelError type(std::string message);
    // "Expected <expected>, got <json type> <value>"; containers are named, never printed.
    static ModelError typeMismatch(std::string_view expected, const Json& got);
    static ModelError unsupported(std::string message);
};

// "Tried to construct class "X" with null for non-nullable field "y"."
class NullFieldError : public tandrel::AppError {
public:
    using AppError::AppError;
};

// "Tried to build class "X" but nested builder for field "y" threw: ..."
class NestedFieldError : public tandrel::AppError {
public:
    using AppError::AppError;
};

// "Deserializing to 'T' failed due to: ..."; the cause's kind is kept for callers that sort failures.
class ReadError : public tandrel::FormatError {
public:
    ReadError(const std::string& message, ModelErrorKind causeKind)
        : FormatError(message), causeKind_(causeKind)
    {
    }
    ModelErrorKind causeKind() const { return causeKind_; }

private:
    ModelErrorKind causeKind_;
};

// A JSON value of the wrong type, a number out of range, or input past a size or depth limit.
class JsonTypeError : public tandrel::FormatError {
public:
    using FormatError::FormatError;
};

// No member of an any-of union could read the value.
class UnsupportedOperationError : public tandrel::AppError {
public:
    using AppError::AppError;
};

// A value or a failure. Reading returns these all the way down; only the entry points throw.
template <class T>
class Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(ModelError error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(state_); }
    T& value() & { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const ModelError& error() const& { return std::get<1>(state_); }
    ModelError&& error() && { return std::get<1>(std::move(state_)); }

    // The value, or the failure raised as its exception.
    T take() &&
    {
        if (!ok())
            error().raise();
        return std::get<0>(std::move(state_));
    }

private:
    std::variant<T, ModelError> state_;
};

} // namespace tandrel::api
