#pragma once

#include "core/repositories/DawInfoRepository.h"

namespace tandrel {

// Written by the container's DAW connection step, read by the audio settings screen.
class DawInfoRepositoryImpl : public DawInfoRepository {
public:
    std::string audioEngineName() const override { return m_audioEngineName; }
    void setAudioEngineName(std::string name) override { m_audioEngineName = std::move(name); }

private:
    std::string m_audioEngineName;
};

} // namespace tandrel
