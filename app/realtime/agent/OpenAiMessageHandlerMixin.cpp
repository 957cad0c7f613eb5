#include "realtime/agent/OpenAiMessageHandlerMixin.h"

namespace tandrel::realtime {

QCoro::Task<void> OpenAiMessageHandlerMixin::handleServerMessage(std::string text)
{
    const OpenAiMessageServer message = decodeServerFrame(text, m_limits);
    // The text is no longer needed while the handler waits; a 100 KB frame need not stay twice.
    std::string().swap(text);
    co_await message.visit([this](const auto& event) { return dispatch(event); });
}

QCoro::Task<void> OpenAiMessageHandlerMixin::ignored()
{
    co_return;
}

} // namespace tandrel::realtime
