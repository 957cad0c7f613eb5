#include "presentation/talk/VoiceLevels.h"

#include "core/errors/AppError.h"
#include "core/log/LogService.h"

#include <cmath>

namespace tandrel {

namespace {

VoiceLevels::Provider& providerSlot()
{
    static VoiceLevels::Provider provider;
    return provider;
}

} // namespace

VoiceLevels::VoiceLevels(QObject* parent) : QObject(parent)
{
    // Made by QML: nothing may throw from here.
    try {
        if (const auto& provide = providerSlot())
            m_repository = provide();
    } catch (const std::exception& error) {
        LogService::e("Audio levels are not available", errorText(error));
    }
    if (!m_repository)
        return;
    m_receiver = m_repository->getReceiverAudioLevelStream().listen(
        [this](double value) { setLevel(m_receiverLevel, value, &VoiceLevels::receiverLevelChanged); });
    m_sender = m_repository->getSenderAudioLevelStream().listen(
        [this](double value) { setLevel(m_senderLevel, value, &VoiceLevels::senderLevelChanged); });
}

void VoiceLevels::setRepositoryProvider(Provider provider)
{
    providerSlot() = std::move(provider);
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
