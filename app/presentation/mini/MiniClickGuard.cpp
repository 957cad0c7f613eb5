#include "presentation/mini/MiniClickGuard.h"

#include "core/di/Dependencies.h"
#include "core/errors/AppError.h"
#include "core/log/LogService.h"
#include "presentation/window/PreventFromResizeClickController.h"

#include <QQuickItem>

namespace tandrel {

void MiniClickGuard::onActionButtonClick(QQuickItem* from)
{
    // Called from QML: whatever the guard raises stays on this side.
    try {
        if (from == nullptr)
            throw StateError("No item reported the click");
        DependenciesX::dependencies(from).get<PreventFromResizeClickController>()->onActionButtonClick();
    } catch (const std::exception& error) {
        LogService::e(kFailure, errorText(error));
    }
}

} // namespace tandrel
