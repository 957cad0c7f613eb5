/*
 * Fake versions of the two app-wide holders the desktop shell binds to. Each keeps a small state
 * struct that the base `Cubit` stores and serializes through `jsonFields`, and exposes it in the
 * shape the shell reads. The agent fake lets a test set both connection states in a single call.
 * The window-manager fake counts the calls the shell makes and declares the effect signals the
 * shell listens for.
 */
#pragma once

#include "presentation/bloc_hooks/Bloc.h"

#include <QString>

namespace tandrel::test {

// Stand-ins for the two application-wide holders the shell reads, with the class names the real
// ones carry and only what the shell uses of them.
struct FakeAgentState {
    // Both states start as "disconnected", which the shell shows before any update.
    std::string openAiConnectionState = "disconnected";
    std::string dawConnectionState = "disconnected";

    // Pairs each JSON name with its member, in the order the struct declares them.
    static constexpr auto jsonFields()
    {
        return std::tuple{field("openAiConnectionState", &FakeAgentState::openAiConnectionState),
                          field("dawConnectionState", &FakeAgentState::dawConnectionState)};
    }
    // Defaulted equality lets the base compare a new state with the old one.
    bool operator==(const FakeAgentState&) const = default;
};

class YoxAgentCubit : public Cubit<FakeAgentState> {
    Q_OBJECT
    Q_PROPERTY(QString openAiConnectionState READ openAiConnectionState NOTIFY openAiConnectionStateChanged)
    Q_PROPERTY(QString dawConnectionState READ dawConnectionState NOTIFY dawConnectionStateChanged)

public:
    YoxAgentCubit() : Cubit(FakeAgentState{}) {}
    // The type names the shell expects for the state and effect, not the fake struct names.
    QString stateTypeName() const override { return QStringLiteral("YoxAgentState"); }
    QString openAiConnectionState() const { return QString::fromStdString(state().openAiConnectionState); }
    QString dawConnectionState() const { return QString::fromStdString(state().dawConnectionState); }
    // Takes the DAW state first but stores it second, matching the struct's field order in the
    // aggregate.
    void set(std::string daw, std::string openAi) { emitState({std::move(openAi), std::move(daw)}); }

signals:
    void openAiConnectionStateChanged();
    void dawConnectionStateChanged();
};

struct FakeWindowState {
    bool isMiniMode = false;
    static constexpr auto jsonFields() { return std::tuple{field("isMiniMode", &FakeWindowState::isMiniMode)}; }
    bool operator==(const FakeWindowState&) const = default;
};

// Counts the shell's calls in public ints so tests can read them directly.
class DesktopWindowManagerCubit : public Cubit<FakeWindowState> {
    Q_OBJECT

public:
    DesktopWindowManagerCubit() : Cubit(FakeWindowState{}) {}
    QString stateTypeName() const override { return QStringLiteral("DesktopWindowManagerState"); }
    QString effectTypeName() const override { return QStringLiteral("DesktopWindowManagerEffect"); }

    // Called from QML; only increments the counter for the test to read.
    Q_INVOKABLE void onGoToMiniModeTap() { ++miniModeTaps; }
    Q_INVOKABLE void onDesktopScreenOpened() { ++desktopScreenOpenings; }

    int miniModeTaps = 0;
    int desktopScreenOpenings = 0;

signals:
    // The effects the shell handles.
    void goToMiniScreen(const QString& miniDisplayMode);
    // Declared for the shell to connect to; tests emit it directly with `emit`.
    void goToDesktopScreen(bool openDrawerMenu);
};

} // namespace tandrel::test
