#pragma once

#include <string>

namespace tandrel {

// What the DAW told us about itself; the audio engine name is empty until the first connection.
class DawInfoRepository {
public:
    virtual ~DawInfoRepository() = default;
    virtual std::string audioEngineName() const = 0;
    virtual void setAudioEngineName(std::string name) = 0;
};

} // namespace tandrel
