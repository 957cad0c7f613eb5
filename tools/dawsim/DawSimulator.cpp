/*
 * Keeps the simulated host behind one mutex and answers each PTSL request or script run. Each call
 * is logged first. Then a queued injected answer for its id or name is used, or else a handler
 * from the tables the constructor fills. An answer carrying polls starts a task, whose id becomes
 * the reported task id. Delays are waited on a condition variable tied to the same lock, so
 * shutdown() wakes every delayed caller at once and they return nothing.
 */
#include "DawSimulator.h"

#include "HostCommands.h"
#include "HostError.h"
#include "SessionCommands.h"
#include "TrackCommands.h"

#include "ptslc/CommandId.h"

#include <utility>

namespace tandrel::dawsim {

using PTSLC_CPP::CommandId;

namespace {

// Hands the open session's markers to the track model's undo history for one handler, and
// takes them back afterwards, since the handler may open or close a session.
class MarkerBinding {
public:
    // Built on the stack around one handler call; the destructor also runs when the handler
    // throws, so the markers are always detached again.
    explicit MarkerBinding(HostState& state) : m_state(state)
    {
        m_state.tracks.attachMarkers(m_state.session.markersForUndo());
    }
    ~MarkerBinding() { m_state.tracks.attachMarkers(nullptr); }
    MarkerBinding(const MarkerBinding&) = delete;
    MarkerBinding& operator=(const MarkerBinding&) = delete;

private:
    HostState& m_state;
};

} // namespace

DawSimulator::DawSimulator()
{
    addHostCommands(m_commands);
    addSessionCommands(m_commands, m_scripts);
    addTrackCommands(m_commands, m_scripts);
}

std::optional<SimAnswer> DawSimulator::answer(const CommandRequest& request)
{
    SimAnswer answer;
    {
        std::lock_guard guard(m_lock);
        // Logging comes before anything else, so refused and injected requests also appear in the
        // log and in request_count.
        m_requestLog.push_back({request.commandId, request.body, request.sessionId});
        auto queued = m_injected.find(request.commandId);
        // A queue emptied by earlier requests stays in the map but counts as nothing queued.
        if (queued != m_injected.end() && !queued->second.empty()) {
            answer = std::move(queued->second.front());
            queued->second.pop_front();
        } else {
            answer = dispatch(request);
        }
        // The polls are handed to the task list, which returns the task id to report. They are
        // then cleared so they are never sent with the reply.
        if (!answer.polls.empty())
            answer.taskId = m_state.tasks.start(answer.taskId, std::move(answer.polls));
        answer.polls.clear();
        if (!answer.commandId)
            answer.commandId = request.commandId;
    }
    // waitFor releases the lock while it waits, so other requests are served during this answer's
    // delay.
    if (!waitFor(answer.delayMs))
        return std::nullopt;
    return answer;
}

// Called with the lock held.
SimAnswer DawSimulator::dispatch(const CommandRequest& request)
{
    // Until the host is ready, every command except HostReadyCheck gets PT_HostNotReady. Injected
    // answers skip this check, since dispatch runs only when none is queued.
    if (!m_state.model.hostReady() && request.commandId != static_cast<std::int32_t>(CommandId::HostReadyCheck))
        return hostError("PT_HostNotReady", "The host is not ready");
    const CommandHandler* handler = m_commands.find(request.commandId);
    if (!handler)
        return hostError("PT_UnknownCommand",
                         "Unsupported command id " + std::to_string(request.commandId));
    // A handler's exception becomes a PT_UnknownError answer carrying its message, instead of
    // leaving the transport's thread.
    try {
        const MarkerBinding binding(m_state);
        return (*handler)(request, m_state);
    } catch (const std::exception& e) {
        return hostError("PT_UnknownError", e.what());
    }
}

bool DawSimulator::launchHost()
{
    std::lock_guard guard(m_lock);
    return m_state.model.launch();
}

std::optional<ScriptAnswer> DawSimulator::runScript(const std::string& name,
                                                    const std::vector<std::string>& args)
{
    ScriptAnswer answer;
    {
        std::lock_guard guard(m_lock);
        m_scriptLog.push_back({name, args});
        auto queued = m_injectedScripts.find(name);
        if (queued != m_injectedScripts.end() && !queued->second.empty()) {
            answer = std::move(queued->second.front());
            queued->second.pop_front();
        } else {
            try {
                const MarkerBinding binding(m_state);
                answer = m_scripts.run(name, args, m_state);
            } catch (const std::exception& e) {
                // A failing script becomes exit code 1, with the message and a newline on stderr,
                // and no delay.
                answer = {1, {}, std::string(e.what()) + "\n", 0};
            }
        }
    }
    if (!waitFor(answer.delayMs))
        return std::nullopt;
    return answer;
}

void DawSimulator::inject(std::int32_t commandId, std::vector<SimAnswer> answers)
{
    std::lock_guard guard(m_lock);
    // operator[] makes an empty queue for a new id. New answers go behind those already queued, so
    // two inject calls are served in call order.
    auto& queue = m_injected[commandId];
    for (auto& answer : answers)
        queue.push_back(std::move(answer));
}

void DawSimulator::injectScript(const std::string& name, std::vector<ScriptAnswer> answers)
{
    std::lock_guard guard(m_lock);
    auto& queue = m_injectedScripts[name];
    for (auto& answer : answers)
        queue.push_back(std::move(answer));
}

std::vector<LoggedRequest> DawSimulator::requestLog() const
{
    std::lock_guard guard(m_lock);
    return m_requestLog;
}

std::vector<LoggedScript> DawSimulator::scriptLog() const
{
    std::lock_guard guard(m_lock);
    return m_scriptLog;
}

Json DawSimulator::state() const
{
    std::lock_guard guard(m_lock);
    Json pending = Json::object();
    for (const auto& [id, queue] : m_injected)
        if (!queue.empty())
            pending[std::to_string(id)] = queue.size();
    Json pendingScripts = Json::object();
    for (const auto& [name, queue] : m_injectedScripts)
        if (!queue.empty())
            pendingScripts[name] = queue.size();
    return {{"host", m_state.model.toJson()},
            {"session", m_state.session.toJson()},
            {"tracks", m_state.tracks.toJson()},
            {"tasks", m_state.tasks.toJson()},
            {"pending_answers", std::move(pending)},
            {"pending_script_answers", std::move(pendingScripts)},
            {"request_count", m_requestLog.size()},
            {"script_count", m_scriptLog.size()}};
}

void DawSimulator::setHostReady(bool ready)
{
    std::lock_guard guard(m_lock);
    m_state.model.setHostReady(ready);
}

void DawSimulator::setLaunchResult(bool launched)
{
    std::lock_guard guard(m_lock);
    m_state.model.setLaunchResult(launched);
}

void DawSimulator::reset()
{
    std::lock_guard guard(m_lock);
    // Replaces the whole host state and empties the queues and logs, but leaves m_shuttingDown
    // set, so a simulator that began to stop keeps stopping.
    m_state = HostState{};
    m_injected.clear();
    m_injectedScripts.clear();
    m_requestLog.clear();
    m_scriptLog.clear();
}

void DawSimulator::shutdown()
{
    {
        std::lock_guard guard(m_lock);
        // The flag is set under the lock, so a waiter cannot test it and then miss the
        // notification.
        m_shuttingDown = true;
    }
    m_wake.notify_all();
}

bool DawSimulator::waitFor(std::int32_t delayMs)
{
    // A zero or negative delay returns true at once, even during shutdown.
    if (delayMs <= 0)
        return true;
    std::unique_lock guard(m_lock);
    // With a predicate, wait_for returns the predicate's value. It is true when shutdown began
    // before or during the wait, so the negation reports false.
    return !m_wake.wait_for(guard, std::chrono::milliseconds(delayMs), [this] { return m_shuttingDown; });
}

} // namespace tandrel::dawsim
