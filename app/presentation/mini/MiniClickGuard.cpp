#include "presentation/mini/MiniClickGuard.h"

#include "core/errors/AppError.h"
#include "core/log/LogService.h"

namespace tandrel {

namespace {

std::function<void()>& handlerSlot()
{
    static std::function<void()> handler;
    return handler;
}

} // namespace

void MiniClickGuard::onActionButtonClick()
{
    // Called from QML: whatever the guard raises stays on this side.
    try {
        if (const auto& handler = handlerSlot())
            handler();
    } catch (const std::exception& error) {
        LogService::e("The click guard failed", errorText(error));
    }
}

void MiniClickGuard::setHandler(std::function<void()> onActionButtonClick)
{
    handlerSlot() = std::move(onActionButtonClick);
}

} // namespace tandrel
