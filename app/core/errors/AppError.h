#pragma once

#include <stdexcept>
#include <string>

namespace tandrel {

// Base of the errors we raise ourselves: what() is the system's own message, nothing added.
class AppError : public std::runtime_error {
public:
    explicit AppError(const std::string& message) : std::runtime_error(message) {}
};

// A caller handed a value that cannot be used (bad text, out of range, overflow).
class ArgumentError : public AppError {
public:
    using AppError::AppError;
};

// An operation asked of an object that is not in a state to do it.
class StateError : public AppError {
public:
    using AppError::AppError;
};

// Data from outside (JSON, a peer's answer) has the wrong shape.
class FormatError : public AppError {
public:
    using AppError::AppError;
};

// A wait ran past its limit.
class TimeoutError : public AppError {
public:
    using AppError::AppError;
};

// The text of any exception, for logs and results.
std::string errorText(const std::exception& error);
std::string errorText(std::exception_ptr error);

} // namespace tandrel
