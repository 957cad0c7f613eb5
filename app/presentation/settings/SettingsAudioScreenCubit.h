#pragma once

#include "core/audio/AudioDeviceRepository.h"
#include "core/repositories/ApplicationSettingsRepository.h"
#include "core/repositories/DawInfoRepository.h"
#include "presentation/bloc_hooks/Bloc.h"
#include "presentation/settings/SettingsAudioScreenState.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include <memory>

namespace tandrel {

// The audio settings page: devices, the DAW's sound card and the session folder. It reads
// everything once when bound; each choice is written first and shown after.
class SettingsAudioScreenCubit : public Cubit<SettingsAudioScreenState> {
    Q_OBJECT
    // [{id, name}, ...]
    Q_PROPERTY(QVariantList inputDevices READ inputDevices NOTIFY inputDevicesChanged)
    Q_PROPERTY(QVariantList outputDevices READ outputDevices NOTIFY outputDevicesChanged)
    // {id, name}, or null when there is none
    Q_PROPERTY(QVariant selectedInputDevice READ selectedInputDevice NOTIFY selectedInputDeviceChanged)
    Q_PROPERTY(QVariant selectedOutputDevice READ selectedOutputDevice NOTIFY selectedOutputDeviceChanged)
    Q_PROPERTY(QString sessionLocationPath READ sessionLocationPath NOTIFY sessionLocationPathChanged)
    Q_PROPERTY(QString dawType READ dawType NOTIFY dawTypeChanged)
    Q_PROPERTY(QString dawAudioEngineName READ dawAudioEngineName NOTIFY dawAudioEngineNameChanged)

public:
    SettingsAudioScreenCubit(std::shared_ptr<AudioDeviceRepository> audioDevices,
                             std::shared_ptr<ApplicationSettingsRepository> settings,
                             std::shared_ptr<DawInfoRepository> dawInfo);

    QString stateTypeName() const override { return QStringLiteral("SettingsAudioScreenState"); }
    std::string stateTextStd() const override { return toString(state()); }

    // Starts the first load; `load` is the same work, awaitable.
    void onBind() override;
    QCoro::Task<void> load();
    QCoro::Task<void> onInputDeviceSelected(AudioDevice device);
    QCoro::Task<void> onOutputDeviceSelected(AudioDevice device);
    QCoro::Task<void> onSessionLocationPathChanged(std::string path);

    // The view's side: an entry of the shown list by its index, a picked folder.
    Q_INVOKABLE void chooseInputDevice(int index);
    Q_INVOKABLE void chooseOutputDevice(int index);
    Q_INVOKABLE void chooseSessionLocationPath(const QString& path);
    // Where the folder picker starts: the real home folder's Pro Tools sessions folder.
    Q_INVOKABLE QString defaultSessionFolder() const;

    QVariantList inputDevices() const;
    QVariantList outputDevices() const;
    QVariant selectedInputDevice() const;
    QVariant selectedOutputDevice() const;
    QString sessionLocationPath() const { return QString::fromStdString(state().sessionLocationPath); }
    QString dawType() const;
    QString dawAudioEngineName() const { return QString::fromStdString(state().dawAudioEngineName); }

signals:
    void inputDevicesChanged();
    void outputDevicesChanged();
    void selectedInputDeviceChanged();
    void selectedOutputDeviceChanged();
    void sessionLocationPathChanged();
    void dawTypeChanged();
    void dawAudioEngineNameChanged();

private:
    std::shared_ptr<AudioDeviceRepository> m_audioDevices;
    std::shared_ptr<ApplicationSettingsRepository> m_settings;
    std::shared_ptr<DawInfoRepository> m_dawInfo;
};

} // namespace tandrel
