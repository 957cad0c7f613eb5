#pragma once

#include "daw/commands/CommandResult.h"
#include "daw/commands/CommandType.h"
#include "daw/commands/ProgressCallback.h"

#include "core/json/Json.h"
#include "core/streams/BroadcastStream.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace tandrel {

class DAWFacade;

// What every command offers whatever its value type: its kind and arguments for tracing, its
// progress stream, and a run whose value comes back as JSON (for composites and tool results).
class CommandBase {
public:
    virtual ~CommandBase() = default;
    CommandBase(const CommandBase&) = delete;
    CommandBase& operator=(const CommandBase&) = delete;

    virtual CommandType commandType() const = 0;
    // The concrete class's name, as messages show it ("StartPlaybackCommand").
    virtual std::string_view className() const = 0;
    // The command's own arguments as a JSON map, keys in a fixed order.
    virtual Json arguments() const { return Json::object(); }

    // Runs the command; the value, when there is one, is given in its JSON form.
    virtual QCoro::Task<CommandResult<Json>> executeAsJson() = 0;

    // Fractions from 0 to 1 reported by the facade while the command runs. Values reach the
    // listeners subscribed at the time, later on the event loop; nothing is replayed.
    BroadcastStream<double>& progressStream() { return m_progress; }
    void notifyProgress(double fraction) { m_progress.add(fraction); }

    const std::shared_ptr<DAWFacade>& facadePtr() const { return m_facade; }

protected:
    explicit CommandBase(std::shared_ptr<DAWFacade> facade)
        : m_facade(std::move(facade))
    {
    }

    DAWFacade& facade() const { return *m_facade; }
    // notifyProgress bound to this command, for the facade operation it calls.
    ProgressCallback progressCallback()
    {
        return [this](double fraction) { notifyProgress(fraction); };
    }

private:
    std::shared_ptr<DAWFacade> m_facade;
    BroadcastStream<double> m_progress;
};

// A command whose successful run yields a T (void for actions). The steps run in a fixed
// order: preRun, shouldRun, run, and postRun only after a successful run. Exceptions from any
// step leave execute() as they are; callers turn them into failures. The command must outlive
// its execute().
template <class T>
class Command : public CommandBase {
public:
    using ValueType = T;

    QCoro::Task<CommandResult<T>> execute();

    QCoro::Task<CommandResult<Json>> executeAsJson() override;

protected:
    using CommandBase::CommandBase;

    virtual QCoro::Task<void> preRun() { co_return; }
    virtual bool shouldRun() { return true; }
    virtual QCoro::Task<CommandResult<T>> run() = 0;
    virtual QCoro::Task<void> postRun() { co_return; }

    CommandResult<T> preconditionsNotMet() const
    {
        return CommandResult<T>::failure("Command \"" + std::string(className()) + "\" preconditions not met");
    }
};

template <class T>
QCoro::Task<CommandResult<T>> Command<T>::execute()
{
    co_await preRun();
    if (!shouldRun())
        co_return preconditionsNotMet();
    auto result = co_await run();
    if (result.isSuccess())
        co_await postRun();
    co_return result;
}

template <class T>
QCoro::Task<CommandResult<Json>> Command<T>::executeAsJson()
{
    auto result = co_await execute();
    if constexpr (std::is_void_v<T>) {
        co_return CommandResult<Json>(result.isSuccess(), result.error(), result.userError(), std::nullopt,
                                      result.stackTrace());
    } else {
        std::optional<Json> value;
        if (result.result())
            value = command_value::element(*result.result());
        co_return CommandResult<Json>(result.isSuccess(), result.error(), result.userError(), std::move(value),
                                      result.stackTrace());
    }
}

} // namespace tandrel
