#include "LegacyCompositeCommand.h"

#include "core/errors/AppError.h"
#include "core/log/LogService.h"

namespace tandrel {

QCoro::Task<CommandResult<void>> LegacyCompositeCommand::run()
{
    for (const auto& child : m_commands) {
        std::optional<std::string> failure;
        std::optional<CommandResult<Json>> result;
        try {
            result = co_await child->executeAsJson();
        } catch (...) {
            failure = "Error executing command: " + errorText(std::current_exception());
        }
        if (failure) {
            LogService::e(*failure);
            co_return CommandResult<void>::failure(*failure);
        }
        if (!result->isSuccess()) {
            const auto message = "Error in command result: " + result->error().value_or("null");
            LogService::e(message);
            co_return CommandResult<void>::failure(message);
        }
    }
    co_return CommandResult<void>::success();
}

} // namespace tandrel
