/*
 * Describes a one-track bounce as a record with a default for every member. A default-constructed
 * value is a 24-bit, 48 kHz WAV bounce named "bounce" in "/tmp", spanning 0:00.000 to 0:00.000.
 * Its jsonFields list drives the shared record writer and reader. toJson and fromJson swap the
 * file format and bit depth between name and text around them.
 */
#pragma once

#include "core/json/Json.h"
#include "core/json/JsonCodec.h"
#include "daw/values/BitDepth.h"
#include "daw/values/SampleRate.h"
#include "daw/values/SessionAudioFormat.h"
#include "daw/values/TimelineLocation.h"

#include <string>

namespace tandrel {

// The settings of a one-track bounce.
struct TrackBounceParams {
    std::string fileName = "bounce";
    std::string outputDirectory = "/tmp";
    // Both locations default to 0:00.000 from TimelineLocation's default constructor.
    TimelineLocation startLocation;
    TimelineLocation endLocation;
    SessionAudioFormat fileFormat = SessionAudioFormat::wav;
    BitDepth bitDepth = BitDepth::bit24;
    SampleRate sampleRate = SampleRate::rate48000;
    bool offlineBounce = false;
    bool importAfterBounce = false;
    bool includeEffects = false;
    bool includeAutomation = false;

    bool operator==(const TrackBounceParams&) const = default;

    static constexpr auto jsonFields()
    {
        using P = TrackBounceParams;
        // Only fileName and outputDirectory are marked Defaulted. The other keys go through the
        // reader with no rule given.
        return std::tuple{
            field("fileName", &P::fileName, FieldRule::Defaulted),
            field("outputDirectory", &P::outputDirectory, FieldRule::Defaulted),
            field("startLocation", &P::startLocation),
            field("endLocation", &P::endLocation),
            field("fileFormat", &P::fileFormat),
            field("bitDepth", &P::bitDepth),
            field("sampleRate", &P::sampleRate),
            field("offlineBounce", &P::offlineBounce),
            field("importAfterBounce", &P::importAfterBounce),
            field("includeEffects", &P::includeEffects),
            field("includeAutomation", &P::includeAutomation),
        };
    }

    // Unlike a mix export, the file format and bit depth travel as their texts ("WAV", "24");
    // the sample rate by its name.
    Json toJson() const;
    static TrackBounceParams fromJson(const Json& json);
};

} // namespace tandrel
