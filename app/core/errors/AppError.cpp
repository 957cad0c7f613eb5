#include "AppError.h"

#include <execinfo.h>

namespace tandrel {

AppError::AppError(const std::string& message) : std::runtime_error(message)
{
    // Addresses only: naming them waits until a report needs it.
    void* frames[48];
    const int count = ::backtrace(frames, 48);
    // The first is this constructor.
    m_raisedAt = std::make_shared<const std::vector<void*>>(frames + (count > 0 ? 1 : 0), frames + (count > 0 ? count : 0));
}

const std::vector<void*>& AppError::raisedAt() const
{
    return *m_raisedAt;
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
