/*
 * Request body of CreateMemoryLocation. create takes the name, start and optional end as strings
 * and passes them through unchecked. It fixes the reference to absolute and the location to the
 * main ruler, so a caller chooses only the times, the time properties and the name.
 */
#pragma once

#include "core/json/JsonCodec.h"
#include "protools/ptsl/PtslEnums.h"

#include <optional>
#include <string>
#include <utility>

namespace tandrel::ptsl {

// Request body of CreateMemoryLocation: a marker (or a selection when it has an end) on the
// main ruler, placed at absolute times. Number, colour and comments are Pro Tools' choice.
struct CreateMemoryLocationRequestBody {
    std::optional<std::string> name;
    std::optional<std::string> start_time;
    std::optional<std::string> end_time;
    std::optional<TimeProperties> time_properties;
    std::optional<MemoryLocationReference> reference;
    std::optional<MarkerLocation> location;

    bool operator==(const CreateMemoryLocationRequestBody&) const = default;

    // The arguments are taken by value and moved into the body.
    static CreateMemoryLocationRequestBody create(std::string markerName, std::string startTime,
                                                  std::optional<std::string> endTime, TimeProperties timeProperties)
    {
        CreateMemoryLocationRequestBody body;
        body.name = std::move(markerName);
        body.start_time = std::move(startTime);
        // When endTime is nullopt, the end_time key is left out, which per the header makes a
        // marker rather than a selection.
        body.end_time = std::move(endTime);
        body.time_properties = timeProperties;
        // These are fixed here rather than taken from the caller, so every body built by create
        // uses absolute placement on the main ruler.
        body.reference = MemoryLocationReference::MLR_Absolute;
        body.location = MarkerLocation::MLC_MainRuler;
        return body;
    }

    static constexpr auto jsonFields()
    {
        using M = CreateMemoryLocationRequestBody;
        constexpr auto omit = FieldRule::OmitIfAbsent;
        return std::tuple{
            field("name", &M::name, omit),                       // 2
            field("start_time", &M::start_time, omit),           // 3
            field("end_time", &M::end_time, omit),               // 4
            field("time_properties", &M::time_properties, omit), // 5
            field("reference", &M::reference, omit),             // 6
            field("location", &M::location, omit),               // 10
        };
    }
};

} // namespace tandrel::ptsl
