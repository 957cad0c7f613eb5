/*
 * Keeps one process-wide map from channel name to handler, guarded by one mutex. The host fills or
 * clears the map with setHandler, and each invokeMethod looks its handler up by name at the time
 * of the call.
 */
#include "core/platform/MethodChannel.h"

#include <map>
#include <mutex>

namespace tandrel {

namespace {

// These are function-local statics, so the mutex and the map exist from their first use whatever
// order globals are built in.
std::mutex& handlersMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, MethodChannel::Handler>& handlers()
{
    static std::map<std::string, MethodChannel::Handler> map;
    return map;
}

} // namespace

MethodChannel::MethodChannel(std::string name) : m_name(std::move(name)) {}

QCoro::Task<Json> MethodChannel::invokeMethod(std::string method, Json arguments)
{
    // The handler is copied out under the lock and awaited after the lock is released, so a
    // handler that suspends or calls setHandler never holds the mutex.
    Handler handler;
    {
        std::lock_guard lock(handlersMutex());
        if (auto it = handlers().find(m_name); it != handlers().end())
            handler = it->second;
    }
    if (!handler)
        throw MissingPluginError("No implementation found for method " + method + " on channel " + m_name);
    Json reply = co_await handler(std::move(method), std::move(arguments));
    co_return reply;
}

void MethodChannel::setHandler(const std::string& channelName, Handler handler)
{
    std::lock_guard lock(handlersMutex());
    if (handler)
        handlers()[channelName] = std::move(handler);
    else
        handlers().erase(channelName);
}

} // namespace tandrel
