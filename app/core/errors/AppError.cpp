#include "AppError.h"

#include <boost/stacktrace.hpp>

namespace tandrel {

namespace {

constexpr std::size_t kMaxRaisedFrames = 64;

// Kept out of line, so the frames to skip are always this one and the constructor.
[[gnu::noinline]] std::shared_ptr<const std::vector<std::uintptr_t>> takeStack()
{
    try {
        // Skips this function and the constructor; only addresses now, names when reported.
        const boost::stacktrace::stacktrace trace(2, kMaxRaisedFrames);
        auto addresses = std::make_shared<std::vector<std::uintptr_t>>();
        addresses->reserve(trace.size());
        for (const auto& frame : trace)
            addresses->push_back(reinterpret_cast<std::uintptr_t>(frame.address()));
        return addresses;
    } catch (...) {
        // An error without its stack is still the error.
        return nullptr;
    }
}

} // namespace

AppError::AppError(const std::string& message) : std::runtime_error(message), m_raisedAt(takeStack()) {}

const std::vector<std::uintptr_t>& AppError::raisedAt() const noexcept
{
    static const std::vector<std::uintptr_t> none;
    return m_raisedAt ? *m_raisedAt : none;
}

std::string errorText(const std::exception& error)
{
    return error.what();
}

std::string errorText(std::exception_ptr error)
{
    if (!error)
        return "unknown error";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace tandrel
