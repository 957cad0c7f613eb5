#pragma once

#include "presentation/bloc_hooks/Bloc.h"

namespace tandrel::test {

struct WindowProbeState {
    int authScreenOpened = 0;

    static constexpr auto jsonFields() { return std::tuple{field("authScreenOpened", &WindowProbeState::authScreenOpened)}; }
    bool operator==(const WindowProbeState&) const = default;
};

// Stands in for the window-mode holder the application binds above every screen; it counts
// what the sign-in screen asks of it.
class DesktopWindowManagerCubit : public Cubit<WindowProbeState> {
    Q_OBJECT
public:
    DesktopWindowManagerCubit() : Cubit(WindowProbeState{}) {}
    QString stateTypeName() const override { return QStringLiteral("WindowProbeState"); }
    Q_INVOKABLE void onAuthScreenOpened()
    {
        emitState(copyWith(state(), &WindowProbeState::authScreenOpened, state().authScreenOpened + 1));
    }
};

} // namespace tandrel::test
