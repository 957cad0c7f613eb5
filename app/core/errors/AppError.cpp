#include "AppError.h"

namespace tandrel {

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
