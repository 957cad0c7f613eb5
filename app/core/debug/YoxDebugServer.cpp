/*
 * Serialises the single agent event kind, guards the one-time delegate assignment of the debug
 * server, and lets the repository broadcast response-done events on its stream. The repository
 * must call init once so that it becomes the server's delegate.
 */
#include "YoxDebugServer.h"

#include "core/errors/AppError.h"

namespace tandrel {

Json YoxAgentEvent::toJson() const
{
    // The variant has only one alternative, so this std::get cannot fail.
    const auto& done = std::get<ResponseDoneEvent>(event);
    Json messages = Json::array();
    for (const auto& message : done.messages)
        messages.push_back(message);
    return Json{{"messages", messages}, {"type", done.type}};
}

std::string YoxAgentEvent::toString() const
{
    const auto& done = std::get<ResponseDoneEvent>(event);
    std::string list = "[";
    for (std::size_t i = 0; i < done.messages.size(); ++i)
        list += (i ? ", " : "") + done.messages[i];
    // The closing "]" is added here. Messages "a" and "b" give
    // "YoxAgentEvent.responseDone(messages: [a, b])".
    return "YoxAgentEvent.responseDone(messages: " + list + "])";
}

void YoxDebugServer::setDelegate(YoxDebugServerDelegate* delegate)
{
    // Passing nullptr leaves the field empty, so a later call still succeeds.
    if (delegate_)
        throw StateError("Field 'delegate' has already been initialized.");
    delegate_ = delegate;
}

YoxDebugServerRepositoryImpl::YoxDebugServerRepositoryImpl(std::shared_ptr<YoxDebugServer> server,
                                                           const std::shared_ptr<SessionStateDataSource>&)
    : server_(std::move(server))
{
}

void YoxDebugServerRepositoryImpl::init() { server_->setDelegate(this); }

QCoro::Task<void> YoxDebugServerRepositoryImpl::onAgentResponseDone(std::vector<std::string> messages)
{
    events_.add(YoxAgentEvent::responseDone(std::move(messages)));
    co_return;
}

} // namespace tandrel
