/*
 * Runs a backend reply's operations in order. The context parser lists the operation types and
 * hands out each one's flattened data, and the command factory builds a command from that data.
 * The command then runs while its progress is forwarded. Each listed type ends in one call to
 * either the failure or the success callback. A per-type log of data, command name and result is
 * then stored in the session pass.
 */
#include "agents/servercommand/CommandRunner.h"

#include "agents/servercommand/ContextParser.h"
#include "agents/sessionpass/SessionPassImpl.h"
#include "api/models/ServerCommandModels.h"
#include "daw/commands/Command.h"
#include "daw/integration/CommandFactory.h"

#include "core/errors/AppError.h"
#include "core/log/LogService.h"
#include "core/log/StackTrace.h"

#include <exception>
#include <optional>
#include <utility>

namespace tandrel::agents {

namespace {

// Always four keys: isSuccess, its negation isError, and error and userError as text, or null when
// the result has none.
Json resultRecord(const CommandResult<Json>& result)
{
    Json record = Json::object();
    record["isSuccess"] = result.isSuccess();
    record["isError"] = !result.isSuccess();
    record["error"] = result.error() ? Json(*result.error()) : Json(nullptr);
    record["userError"] = result.userError() ? Json(*result.userError()) : Json(nullptr);
    return record;
}

// A command whose className is "X" is logged as "Instance of 'X'".
std::string instanceText(std::string_view className)
{
    return "Instance of '" + std::string(className) + "'";
}

} // namespace

QCoro::Task<void> CommandRunner::runFromResponse(std::shared_ptr<DAWFacade> facade, FailureCallback onFailure,
                                                 ProgressCallback onProgress, SuccessCallback onSuccess,
                                                 api::YOXResponse response)
{
    // The parser marks what it extracts as processed, so it is made fresh for this one run.
    ContextParser parser = ContextParser::fromYOXResponse(response);
    const auto types = parser.getOperationsList();
    // The failure is reported under the type "unknown", and nothing is written to the session
    // pass.
    if (types.empty()) {
        onFailure("unknown", "No operations found in YOXResponse");
        co_return;
    }

    // One record per operation type; a later operation of a type replaces the earlier record.
    Json operationsLog = Json::object();
    // Types repeat when the reply holds several operations of one type. Each extraction of a
    // repeated type takes the next unprocessed one, so two "X" entries pull the first and then the
    // second X operation.
    for (const auto& type : types) {
        std::optional<Json> data = parser.extractOperationData(type);
        Json record = Json::object();
        // A type whose data could not be extracted is logged with data null.
        record["data"] = data ? *data : Json(nullptr);
        operationsLog[type] = record;
        if (!data) {
            onFailure(type, "Failed to extract operation data");
            continue;
        }

        // A row that refuses the data (a key missing or of the wrong type) fails this operation
        // only; the others still run.
        std::unique_ptr<CommandBase> command;
        std::optional<std::string> refusal;
        // The outcome is acted on after the handler because a co_await is not allowed inside a
        // catch block.
        try {
            command = co_await CommandFactory::createCommand(*data, facade);
        } catch (...) {
            refusal = errorText(std::current_exception());
        }
        if (refusal) {
            LogService::e("Operation " + type + " refused by the command factory", refusal);
            onFailure(type, *refusal);
            continue;
        }
        // With no exception and no command, the factory has nothing for this data.
        if (!command) {
            onFailure(type, "No command available for " + type);
            continue;
        }

        // Only built commands get a "command" entry; types that failed earlier log just "data".
        operationsLog[type]["command"] = instanceText(command->className());
        CommandResult<Json> result;
        std::optional<std::string> thrown;
        std::optional<std::string> thrownTrace;
        {
            // The subscription is held only for the execution block, not the rest of the
            // iteration.
            auto subscription = command->progressStream().listen(
                [onProgress, type](const double& fraction) { onProgress(type, fraction); });
            try {
                result = co_await command->executeAsJson();
            } catch (...) {
                thrown = errorText(std::current_exception());
                // The trace is taken inside the handler, while the exception is still current.
                thrownTrace = currentStackTrace();
            }
        }
        if (thrown) {
            LogService::e("Error during command " + std::string(command->className()) + " execution", thrown,
                          thrownTrace);
            // A thrown error becomes an ordinary failure result carrying its trace, so it follows
            // the same reporting and logging path below.
            result = CommandResult<Json>::failure(*thrown, thrownTrace);
        }

        // A failure without error text is reported as "Unknown error", and a success without a
        // value passes null.
        if (!result.isSuccess())
            onFailure(type, result.error().value_or("Unknown error"));
        else
            onSuccess(type, result.result() ? *result.result() : Json(nullptr));
        operationsLog[type]["result"] = resultRecord(result);
    }

    // Written once, after the loop, with one entry per operation type reached.
    SessionPassImpl::instance().addToSessionPass("app_operations", std::move(operationsLog));
}

} // namespace tandrel::agents
