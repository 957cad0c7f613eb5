/*
 * Declares the holder behind the debug server settings: a CubitWithEffects whose QML properties
 * each read one field of state(), converting std::string to QString and optional text to QVariant,
 * with one change signal per property.
 */
#pragma once

#include "core/debug/YoxDebugServer.h"
#include "presentation/bloc_hooks/Bloc.h"
#include "presentation/debug/DebugMenuStates.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace tandrel {

// Stands ready for the debug server's settings. The container hands in the debug server
// repository so that it exists from then on; nothing here keeps or calls it.
class DebugMenuServerSettingsCubit
    : public CubitWithEffects<DebugMenuServerSettingsState, DebugMenuServerSettingsEffect> {
    Q_OBJECT
    Q_PROPERTY(int serverPort READ serverPort NOTIFY serverPortChanged)
    Q_PROPERTY(QVariant serverPortError READ serverPortError NOTIFY serverPortErrorChanged)
    Q_PROPERTY(QString serverUri READ serverUri NOTIFY serverUriChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(QString apiKey READ apiKey NOTIFY apiKeyChanged)
    Q_PROPERTY(QVariant error READ error NOTIFY errorChanged)

public:
    // Explicit, so a repository pointer never converts into a holder implicitly.
    explicit DebugMenuServerSettingsCubit(std::shared_ptr<YoxDebugServerRepository> debugServer);

    // These names must match what QML passes to useBlocState and useBlocEffects for BlocFactory to
    // find this holder.
    QString stateTypeName() const override { return QStringLiteral("DebugMenuServerSettingsState"); }
    QString effectTypeName() const override { return QStringLiteral("DebugMenuServerSettingsEffect"); }
    std::string stateTextStd() const override { return toString(state()); }

    int serverPort() const { return state().serverPort; }
    QVariant serverPortError() const;
    QString serverUri() const { return QString::fromStdString(state().serverUri); }
    bool isRunning() const { return state().isRunning; }
    // QML gets the key in full; only the toString text masks it.
    QString apiKey() const { return QString::fromStdString(state().apiKey); }
    QVariant error() const;

signals:
    void serverPortChanged();
    void serverPortErrorChanged();
    void serverUriChanged();
    void isRunningChanged();
    void apiKeyChanged();
    void errorChanged();
};

} // namespace tandrel
