#pragma once

#include "core/repositories/AudioLevelRepository.h"
#include "realtime/AudioLevelDataSource.h"

#include <memory>

namespace tandrel::realtime {

// The screens' view of the measured levels. The source names them from the connection's side
// (its output is what leaves us, the microphone); the screens name them by who speaks.
class AudioLevelRepositoryImpl : public AudioLevelRepository {
public:
    explicit AudioLevelRepositoryImpl(std::shared_ptr<AudioLevelDataSource> source) : m_source(std::move(source)) {}

    BroadcastStream<double>& getSenderAudioLevelStream() override { return m_source->outputLevelStream(); }
    BroadcastStream<double>& getReceiverAudioLevelStream() override { return m_source->inputLevelStream(); }

private:
    std::shared_ptr<AudioLevelDataSource> m_source;
};

} // namespace tandrel::realtime
