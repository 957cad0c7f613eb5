#pragma once

#include "daw/commands/CommandValue.h"
#include "daw/commands/ProgressCallback.h"

#include "core/json/Json.h"

#include <optional>
#include <string>
#include <utility>

namespace tandrel {

// What every command result carries, whatever its value type: the outcome and, on failure,
// the error for logs and the model, the error for the user and where it was raised.
class CommandResultCore {
public:
    bool isSuccess() const { return m_success; }
    const std::optional<std::string>& error() const { return m_error; }
    const std::optional<std::string>& userError() const { return m_userError; }
    const std::optional<std::string>& stackTrace() const { return m_stackTrace; }

    // The user-facing wording of an error: "System Error: " becomes "Error: ", a
    // "code <word>: <message>" line is cut down to its message, and the text is trimmed.
    static std::string makeUserError(const std::string& error);

    bool operator==(const CommandResultCore&) const = default;

protected:
    CommandResultCore() = default;
    CommandResultCore(bool success, std::optional<std::string> error, std::optional<std::string> userError,
                      std::optional<std::string> stackTrace)
        : m_success(success)
        , m_error(std::move(error))
        , m_userError(std::move(userError))
        , m_stackTrace(std::move(stackTrace))
    {
    }

    std::string fieldsText(const std::string& typeName, const std::string& resultText) const;

private:
    bool m_success = false;
    std::optional<std::string> m_error;
    std::optional<std::string> m_userError;
    std::optional<std::string> m_stackTrace;
};

// The end of every command and every facade operation. T is the value a successful query
// yields; actions use CommandResult<void>, which has no value at all.
template <class T>
class CommandResult : public CommandResultCore {
public:
    using ValueType = T;

    // A failure without texts: a placeholder to assign to (blocking waits need one), never a
    // result anybody returns.
    CommandResult() = default;
    CommandResult(bool success, std::optional<std::string> error, std::optional<std::string> userError,
                  std::optional<T> result, std::optional<std::string> stackTrace)
        : CommandResultCore(success, std::move(error), std::move(userError), std::move(stackTrace))
        , m_result(std::move(result))
    {
    }

    static CommandResult success(std::optional<T> result = std::nullopt)
    {
        return CommandResult(true, std::nullopt, std::nullopt, std::move(result), std::nullopt);
    }

    static CommandResult failure(std::string error, std::optional<std::string> stackTrace = std::nullopt)
    {
        auto userError = makeUserError(error);
        return CommandResult(false, std::move(error), std::move(userError), std::nullopt, std::move(stackTrace));
    }

    const std::optional<T>& result() const { return m_result; }

    // The value as a JSON map: {} when absent, a map as it is, {"result": [...]} for a list,
    // {"value": v} for a scalar or an enum's name, else the value's own JSON map.
    Json dataToJson() const { return command_value::dataToJson(m_result); }

    std::string toString() const { return fieldsText(command_value::typeName<T>(), command_value::text(m_result)); }

    // The same outcome without its value, for callers that only pass a failure on.
    template <class U>
    CommandResult<U> withoutValue() const;

    bool operator==(const CommandResult&) const = default;

private:
    std::optional<T> m_result;
};

template <>
class CommandResult<void> : public CommandResultCore {
public:
    using ValueType = void;

    // A failure without texts, as for CommandResult<T>.
    CommandResult() = default;
    CommandResult(bool success, std::optional<std::string> error, std::optional<std::string> userError,
                  std::optional<std::string> stackTrace)
        : CommandResultCore(success, std::move(error), std::move(userError), std::move(stackTrace))
    {
    }

    static CommandResult success() { return CommandResult(true, std::nullopt, std::nullopt, std::nullopt); }

    static CommandResult failure(std::string error, std::optional<std::string> stackTrace = std::nullopt)
    {
        auto userError = makeUserError(error);
        return CommandResult(false, std::move(error), std::move(userError), std::move(stackTrace));
    }

    Json dataToJson() const { return Json::object(); }

    std::string toString() const { return fieldsText("void", "null"); }

    bool operator==(const CommandResult&) const = default;
};

template <class T>
template <class U>
CommandResult<U> CommandResult<T>::withoutValue() const
{
    if constexpr (std::is_void_v<U>)
        return CommandResult<void>(isSuccess(), error(), userError(), stackTrace());
    else
        return CommandResult<U>(isSuccess(), error(), userError(), std::nullopt, stackTrace());
}

} // namespace tandrel
