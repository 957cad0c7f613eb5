/*
 * Builds `ModelError` values with fixed message templates, and turns a value back into its
 * matching exception through `raise`. Each factory sets `kind`, and nearly all set `causeKind` to
 * the same value. `read` instead wraps an inner error: it prefixes the type name and passes on the
 * inner `causeKind`, so wrapping several times still reports the innermost kind. Outside text is
 * cut by `shortened` in `argument` and in the printed value of `typeMismatch`.
 */
#include "ModelError.h"

namespace tandrel::api {

namespace {
// Outside text shown in an error is cut, so a hostile value cannot blow up a log line.
std::string shortened(std::string_view text)
{
    constexpr std::size_t kShown = 200;
    if (text.size() <= kShown)
        return std::string(text);
    // Longer text keeps only its first 200 characters plus an ellipsis, so a 250-character value
    // becomes 200 characters followed by "…".
    return std::string(text.substr(0, kShown)) + "…";
}
} // namespace

void ModelError::raise() const
{
    switch (kind) {
    case ModelErrorKind::nullField: throw NullFieldError(message);
    case ModelErrorKind::nestedField: throw NestedFieldError(message);
    case ModelErrorKind::read: throw ReadError(message, causeKind);
    case ModelErrorKind::argument: throw tandrel::ArgumentError(message);
    case ModelErrorKind::type: throw JsonTypeError(message);
    case ModelErrorKind::unsupportedOperation: throw UnsupportedOperationError(message);
    }
    // Reached only when `kind` holds a value outside the listed enumerators; the message is then
    // thrown as a plain `AppError`.
    throw tandrel::AppError(message);
}

ModelError ModelError::nullField(std::string_view className, std::string_view field)
{
    std::string text = "Tried to construct class \"";
    text += className;
    text += "\" with null for non-nullable field \"";
    text += field;
    text += "\".";
    return {ModelErrorKind::nullField, std::move(text), ModelErrorKind::nullField};
}

ModelError ModelError::nestedField(std::string_view className, std::string_view field, std::string_view inner)
{
    std::string text = "Tried to build class \"";
    text += className;
    text += "\" but nested builder for field \"";
    text += field;
    text += "\" threw: ";
    text += inner;
    return {ModelErrorKind::nestedField, std::move(text), ModelErrorKind::nestedField};
}

ModelError ModelError::read(std::string_view typeName, const ModelError& inner)
{
    std::string text = "Deserializing to '";
    // Reserves once for the prefix, the type name, the 17-character "' failed due to: " and the
    // inner message.
    text.reserve(text.size() + typeName.size() + 20 + inner.message.size());
    text += typeName;
    text += "' failed due to: ";
    text += inner.message;
    // Copying the inner `causeKind` rather than the inner `kind` means `read(read(x))` still
    // carries `x`'s kind.
    return {ModelErrorKind::read, std::move(text), inner.causeKind};
}

ModelError ModelError::argument(std::string message)
{
    return {ModelErrorKind::argument, shortened(message), ModelErrorKind::argument};
}

ModelError ModelError::type(std::string message)
{
    return {ModelErrorKind::type, std::move(message), ModelErrorKind::type};
}

ModelError ModelError::typeMismatch(std::string_view expected, const Json& got)
{
    std::string text = "Expected ";
    text += expected;
    text += ", got ";
    text += tandrel::json::typeName(got);
    // Null values and containers are only named; other primitive values also append their dumped
    // text, cut to 200 characters.
    if (got.is_primitive() && !got.is_null()) {
        text += ' ';
        text += shortened(tandrel::json::dumpSafe(got));
    }
    return type(std::move(text));
}

ModelError ModelError::unsupported(std::string message)
{
    return {ModelErrorKind::unsupportedOperation, std::move(message), ModelErrorKind::unsupportedOperation};
}

} // namespace tandrel::api
