#pragma once

#include "core/repositories/AudioLevelRepository.h"
#include "core/streams/Subscription.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tandrel {

// The two live audio levels for the voice rings: the assistant's voice coming in (receiver) and
// the microphone going out (sender). Each is 0 until its first value. The repository comes from
// the container of the dependency provider above the item this object sits in.
class VoiceLevels : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(double receiverLevel READ receiverLevel NOTIFY receiverLevelChanged)
    Q_PROPERTY(double senderLevel READ senderLevel NOTIFY senderLevelChanged)

public:
    static constexpr auto kUnavailable = "Audio levels are not available";

    explicit VoiceLevels(QObject* parent = nullptr);

    double receiverLevel() const { return m_receiverLevel; }
    double senderLevel() const { return m_senderLevel; }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void receiverLevelChanged();
    void senderLevelChanged();

private:
    void setLevel(double& slot, double value, void (VoiceLevels::*changed)());

    std::shared_ptr<AudioLevelRepository> m_repository;
    Subscription m_receiver;
    Subscription m_sender;
    double m_receiverLevel = 0.0;
    double m_senderLevel = 0.0;
};

} // namespace tandrel
