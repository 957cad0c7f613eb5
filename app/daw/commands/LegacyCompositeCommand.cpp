/*
 * Runs a composite command's children in order, stopping at the first child that throws or reports
 * failure; that failure is logged and returned with a prefixed message.
 */
#include "LegacyCompositeCommand.h"

#include "core/errors/AppError.h"
#include "core/log/LogService.h"

namespace tandrel {

// The default does nothing, so children run as they were built.
QCoro::Task<void> LegacyCompositeCommand::beforeChild(std::size_t)
{
    co_return;
}

QCoro::Task<CommandResult<void>> LegacyCompositeCommand::run()
{
    for (std::size_t index = 0; index < m_commands.size(); ++index) {
        std::optional<std::string> failure;
        std::optional<CommandResult<Json>> result;
        try {
            co_await beforeChild(index);
            // executeAsJson lets children of any result type be awaited alike.
            result = co_await m_commands[index]->executeAsJson();
        } catch (...) {
            failure = "Error executing command: " + errorText(std::current_exception());
        }
        // Checked first, because result stays empty when an exception was caught.
        if (failure) {
            LogService::e(*failure);
            co_return CommandResult<void>::failure(*failure);
        }
        if (!result->isSuccess()) {
            // A failure without an error message reads "null".
            const auto message = "Error in command result: " + result->error().value_or("null");
            LogService::e(message);
            co_return CommandResult<void>::failure(message);
        }
    }
    co_return CommandResult<void>::success();
}

} // namespace tandrel
