#include "presentation/talk/VoiceLevels.h"

#include "core/di/Dependencies.h"
#include "core/errors/AppError.h"
#include "core/log/LogService.h"

#include <QQuickItem>

#include <cmath>

namespace tandrel {

VoiceLevels::VoiceLevels(QObject* parent) : QObject(parent) {}

void VoiceLevels::componentComplete()
{
    // Made by QML: nothing may throw from here. By now it sits in its item, which is placed
    // under the provider before anything in it completes.
    QQuickItem* item = nullptr;
    for (QObject* owner = parent(); owner != nullptr && item == nullptr; owner = owner->parent())
        item = qobject_cast<QQuickItem*>(owner);
    try {
        if (item == nullptr)
            throw StateError("VoiceLevels is not inside an item");
        m_repository = DependenciesX::dependencies(item).get<AudioLevelRepository>();
    } catch (const std::exception& error) {
        LogService::e(kUnavailable, errorText(error));
    }
    if (!m_repository)
        return;
    m_receiver = m_repository->getReceiverAudioLevelStream().listen(
        [this](double value) { setLevel(m_receiverLevel, value, &VoiceLevels::receiverLevelChanged); });
    m_sender = m_repository->getSenderAudioLevelStream().listen(
        [this](double value) { setLevel(m_senderLevel, value, &VoiceLevels::senderLevelChanged); });
}

void VoiceLevels::setLevel(double& slot, double value, void (VoiceLevels::*changed)())
{
    // Not-a-number is passed on (the rings ignore it), but only once in a row.
    if (slot == value || (std::isnan(slot) && std::isnan(value)))
        return;
    slot = value;
    emit(this->*changed)();
}

} // namespace tandrel
