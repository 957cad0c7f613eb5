#pragma once

#include "daw/values/BitDepth.h"
#include "daw/values/SampleRate.h"
#include "daw/values/SessionAudioFormat.h"

#include <string>

namespace tandrel {

// The settings of a new session. It has no JSON form: the command's arguments carry it.
struct CreateSessionParams {
    std::string sessionName;
    std::string sessionLocation; // empty: the facade puts the configured session folder here
    SessionAudioFormat fileType = SessionAudioFormat::wav;
    SampleRate sampleRate = SampleRate::rate48000;
    BitDepth bitDepth = BitDepth::bit24;

    bool operator==(const CreateSessionParams&) const = default;
};

} // namespace tandrel
