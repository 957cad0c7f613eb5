/*
 * Gathers every setting of a mix export and maps each one to a camelCase JSON key for recordToJson
 * and recordFromJson. The nested values, the two timeline locations and the list of sources, go
 * through their own JSON forms.
 */
#pragma once

#include "core/json/Json.h"
#include "core/json/JsonCodec.h"
#include "daw/values/BitDepth.h"
#include "daw/values/ExportAudioFormat.h"
#include "daw/values/ExportAudioSource.h"
#include "daw/values/SampleRate.h"
#include "daw/values/TimelineLocation.h"

#include <string>
#include <vector>

namespace tandrel {

// The settings of a mix export.
struct ExportMixParameters {
    std::string name;
    ExportAudioFormat fileFormat = ExportAudioFormat::wav;
    // Defaults rate48000 and bit24 match those of CreateSessionParams.
    SampleRate sampleRate = SampleRate::rate48000;
    BitDepth bitDepth = BitDepth::bit24;
    TimelineLocation startTime;
    TimelineLocation endTime;
    // An empty list is still a valid value; nothing here requires a source.
    std::vector<ExportAudioSource> audioSources;
    bool offlineBounce = false;
    bool interleaved = false;

    // Equality compares the source lists element by element, in order.
    bool operator==(const ExportMixParameters&) const = default;

    // Enums by their names ("wav", "rate48000", "bit24"), locations as maps.
    static constexpr auto jsonFields()
    {
        using P = ExportMixParameters;
        return std::tuple{
            field("name", &P::name),
            field("fileFormat", &P::fileFormat),
            field("sampleRate", &P::sampleRate),
            field("bitDepth", &P::bitDepth),
            field("startTime", &P::startTime),
            field("endTime", &P::endTime),
            field("audioSources", &P::audioSources),
            field("offlineBounce", &P::offlineBounce),
            field("interleaved", &P::interleaved),
        };
    }

    Json toJson() const { return recordToJson(*this); }
    static ExportMixParameters fromJson(const Json& json)
    {
        return recordFromJson<ExportMixParameters>(json, "ExportMixParameters");
    }
};

} // namespace tandrel
