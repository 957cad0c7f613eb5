/*
 * A fake window-mode holder for the mini screen, with the state and effect types it carries. The
 * pin state lives in the base's state and is toggled by `emitState`. The two desktop calls emit an
 * effect, and `publishEffect` turns that into the `goToDesktopScreen` signal carrying a route and
 * a drawer flag. Each call first appends a line to a shared list, so a test can see the calls in
 * order together with anything else that writes to that list.
 */
#pragma once

#include "presentation/bloc_hooks/Bloc.h"

#include <QStringList>

#include <memory>
#include <tuple>

namespace tandrel::test {

struct FakeWindowState {
    // The pin starts set, so the first tap unpins.
    bool isPinnedToTop = true;

    static constexpr auto jsonFields() { return std::tuple{field("isPinnedToTop", &FakeWindowState::isPinnedToTop)}; }
    bool operator==(const FakeWindowState&) const = default;
};

struct FakeWindowEffect {
    bool openDrawerMenu = false;
    // The effect route is "talk" unless a call gives another one.
    QString route = QStringLiteral("talk");
};

// Stands in for the window-mode holder the mini screen uses: the same class name, the pin flag,
// the two calls and the desktop effect as a signal. It records what it is asked.
class DesktopWindowManagerCubit : public CubitWithEffects<FakeWindowState, FakeWindowEffect> {
    Q_OBJECT
    Q_PROPERTY(bool isPinnedToTop READ isPinnedToTop NOTIFY isPinnedToTopChanged)

public:
    // `calls` is shared with the test, which reads and clears it.
    explicit DesktopWindowManagerCubit(std::shared_ptr<QStringList> calls)
        : CubitWithEffects(FakeWindowState{}), m_calls(std::move(calls))
    {
    }

    bool isPinnedToTop() const { return state().isPinnedToTop; }
    QString stateTypeName() const override { return QStringLiteral("DesktopWindowManagerState"); }
    QString effectTypeName() const override { return QStringLiteral("DesktopWindowManagerEffect"); }

    Q_INVOKABLE void onPinToTopTap()
    {
        *m_calls << "pin";
        // Flips the current flag, so repeated taps alternate.
        emitState(FakeWindowState{!state().isPinnedToTop});
    }
    Q_INVOKABLE void goToDesktopMode(bool openDrawerMenu)
    {
        *m_calls << (openDrawerMenu ? "desktop with drawer" : "desktop");
        // Only the drawer flag is set, so the route stays "talk".
        emitEffect(FakeWindowEffect{openDrawerMenu});
    }
    Q_INVOKABLE void goToDesktopModeAt(const QString& route)
    {
        *m_calls << "desktop at " + route;
        emitEffect(FakeWindowEffect{false, route});
    }

signals:
    void isPinnedToTopChanged();
    void goToDesktopScreen(const QString& route, bool openDrawerMenu);

protected:
    // Runs for each emitted effect and passes its fields to the signal, route first.
    void publishEffect(const FakeWindowEffect& effect) override { emit goToDesktopScreen(effect.route, effect.openDrawerMenu); }

private:
    std::shared_ptr<QStringList> m_calls;
};

} // namespace tandrel::test
