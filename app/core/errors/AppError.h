#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tandrel {

// Base of the errors we raise ourselves: what() is the system's own message, nothing added.
// Each keeps the call stack where it was made, so a crash report shows where it was raised and
// not where it ended up being reported.
class AppError : public std::runtime_error {
public:
    explicit AppError(const std::string& message);

    // Return addresses at the raise, innermost first; empty when they could not be taken.
    const std::vector<std::uintptr_t>& raisedAt() const noexcept;

private:
    // Shared: errors are copied as they travel through coroutines and exception pointers.
    std::shared_ptr<const std::vector<std::uintptr_t>> m_raisedAt;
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
