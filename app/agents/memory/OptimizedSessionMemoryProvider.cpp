/*
 * Keeps the voice conversation's compact memory as a sequence of values in a ReplayStream. Each
 * change reads the latest value with current(), builds a new memory from it and adds that as the
 * next value. addCommand puts the newest tool entry in front and trims the list to the memory's
 * limit, or empties it after a session-changing tool; updateSessionId replaces only the id.
 * createUpdatePayload joins the newest interactions with a fresh DAW snapshot from
 * SessionInfoBuilder, then bounds its size with boundSessionState. When debug logging is on, each
 * result is measured in characters and estimated tokens.
 */
#include "OptimizedSessionMemoryProvider.h"

#include "agents/memory/SessionInfoBuilder.h"
#include "agents/memory/SessionStateBound.h"
#include "agents/support/RecordText.h"

#include "core/log/LogService.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tandrel::agents {

namespace {

// Tools after which the DAW holds another session: what was done before no longer applies.
bool changesSession(std::string_view toolName)
{
    // Names are matched exactly and case-sensitively; a tool not in this list keeps the history.
    constexpr std::array<std::string_view, 4> names{"createSession", "saveSessionAs", "openSession",
                                                    "openLastSession"};
    return std::find(names.begin(), names.end(), toolName) != names.end();
}

std::size_t jsonChars(const Json& value)
{
    // The size of the value's dumped JSON text, used only in the debug logs.
    return characterCount(json::dumpSafe(value));
}

} // namespace

OptimizedSessionMemoryProvider::OptimizedSessionMemoryProvider(std::shared_ptr<DAWFacade> facade,
                                                               OptimizedSessionMemory initial,
                                                               std::size_t maxStateBytes)
    : m_facade(std::move(facade))
    , m_memory(std::move(initial))
    , m_maxStateBytes(maxStateBytes)
{
}

OptimizedSessionMemory OptimizedSessionMemoryProvider::current() const
{
    // When the stream holds no value yet, an empty memory stands in.
    return m_memory.value().value_or(OptimizedSessionMemory{});
}

void OptimizedSessionMemoryProvider::addCommand(CommandHistoryEntry entry)
{
    const auto memory = current();
    // Only the session id carries over; the old memory's currentSessionState is not copied into
    // the new value.
    OptimizedSessionMemory next;
    next.sessionId = memory.sessionId;
    // The session-changing tool itself is not recorded: the new memory has no interactions at all.
    if (changesSession(entry.name)) {
        m_memory.add(std::move(next));
        return;
    }
    // Copied before the entry is moved into the vector, because the log below still needs it.
    const auto name = entry.name;
    next.recentInteractions.reserve(OptimizedSessionMemory::maxInteractions);
    next.recentInteractions.push_back(std::move(entry));
    // Older entries follow the new one, newest first. The loop stops at the limit, so with 10
    // stored and one added there are 11 candidates, 10 are kept and the oldest is dropped.
    for (const auto& older : memory.recentInteractions) {
        if (next.recentInteractions.size() >= OptimizedSessionMemory::maxInteractions)
            break;
        next.recentInteractions.push_back(older);
    }
    const auto count = next.recentInteractions.size();
    // Checked first so the JSON is not dumped and measured when debug logging is off.
    if (LogService::enabled(LogLevel::debug))
        logMemorySize("Command Added", jsonChars(next.toJson()),
                      "Command: " + name + ", Total interactions: " + std::to_string(count));
    m_memory.add(std::move(next));
}

void OptimizedSessionMemoryProvider::updateSessionId(std::string sessionId)
{
    auto memory = current();
    // The interactions and current state stay as they were.
    memory.sessionId = sessionId;
    if (LogService::enabled(LogLevel::debug))
        logMemorySize("SessionID Update", jsonChars(memory.toJson()), "SessionId: " + sessionId);
    m_memory.add(std::move(memory));
}

QCoro::Task<SessionUpdatePayload> OptimizedSessionMemoryProvider::createUpdatePayload()
{
    const auto memory = current();
    // The memory was read before this await, so an entry added while the DAW is queried is not in
    // this payload.
    auto state = co_await SessionInfoBuilder::build(m_facade);

    SessionUpdatePayload payload;
    // For example, with 10 stored entries only the first 3 are sent, and those are the newest.
    const auto count = std::min(memory.recentInteractions.size(), SessionUpdatePayload::maxInteractions);
    payload.recentInteractions.assign(memory.recentInteractions.begin(),
                                      memory.recentInteractions.begin() + static_cast<std::ptrdiff_t>(count));
    payload.fullSessionState = std::move(state);
    // Without a known id, the literal placeholder is sent.
    payload.sessionId = memory.sessionId.value_or("unknown_session");
    // Runs last because it measures the text of the whole payload, with all other fields already
    // set.
    boundSessionState(payload, m_maxStateBytes);

    if (LogService::enabled(LogLevel::debug))
        logMemorySize("Full State Update", characterCount(payload.toJsonText()),
                      "Interactions: " + std::to_string(count)
                          + ", Tracks: " + std::to_string(payload.fullSessionState.tracks.size()));
    co_return payload;
}

void OptimizedSessionMemoryProvider::logMemorySize(const std::string& label, std::size_t chars,
                                                   const std::string& details) const
{
    // Rounds up at four characters per token: 10 characters give 3 tokens.
    const auto tokens = (chars + 3) / 4;
    LogService::d("OptimizedMemory [" + label + "] - Chars: " + std::to_string(chars)
                  + ", Est. Tokens: " + std::to_string(tokens) + ", " + details);
}

} // namespace tandrel::agents
