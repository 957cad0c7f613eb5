#pragma once

#include "core/errors/AppError.h"
#include "core/json/Json.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <string>

namespace tandrel {

// No handler answers the channel (the host program did not register one).
class MissingPluginError : public AppError {
public:
    using AppError::AppError;
};

// The handler does not know the method or cannot use its arguments.
class MethodNotImplementedError : public AppError {
public:
    using AppError::AppError;
};

// A named request/reply channel between the application library and the program hosting it.
// The program registers the handler; the library only calls.
class MethodChannel {
public:
    using Handler = std::function<QCoro::Task<Json>(std::string method, Json arguments)>;

    explicit MethodChannel(std::string name);

    const std::string& name() const { return m_name; }

    // The handler's reply; MissingPluginError when no handler is registered under this name,
    // otherwise whatever the handler raises.
    QCoro::Task<Json> invokeMethod(std::string method, Json arguments);

    // The host's side: one handler per channel name, process-wide; an empty handler removes it.
    static void setHandler(const std::string& channelName, Handler handler);

private:
    std::string m_name;
};

} // namespace tandrel
