/*
 * Holds a MIDI quantize's settings and maps them one to one onto camelCase JSON keys through
 * jsonFields. recordToJson and recordFromJson walk those fields in both directions. The seven
 * tuplet and range settings are optional, so an unset one is carried as absent rather than as 0.
 */
#pragma once

#include "core/json/Json.h"
#include "core/json/JsonCodec.h"
#include "daw/values/QuantizeGrid.h"
#include "daw/values/QuantizeGridOption.h"

#include <cstdint>
#include <optional>

namespace tandrel {

// The settings of a MIDI quantize.
struct ClipQuantizeOptions {
    QuantizeGrid grid = QuantizeGrid::quarter;
    QuantizeGridOption gridOption = QuantizeGridOption::normal;
    bool noteOn = false;
    bool noteOff = false;
    bool preserveNoteDuration = false;
    std::int64_t swing = 0;
    std::int64_t strength = 0;
    // Nothing in the system sets these yet; they are written as null.
    std::optional<bool> enableTuplet;
    std::optional<std::int64_t> tupletNumber;
    std::optional<std::int64_t> tupletTime;
    std::optional<std::int64_t> offset;
    std::optional<std::int64_t> randomize;
    std::optional<std::int64_t> includeWithin;
    std::optional<std::int64_t> excludeWithin;

    // Compares every field, including whether each optional is set.
    bool operator==(const ClipQuantizeOptions&) const = default;

    // Each entry pairs a JSON key with a member; a member left out of this tuple has no JSON key.
    static constexpr auto jsonFields()
    {
        using O = ClipQuantizeOptions;
        return std::tuple{
            field("grid", &O::grid),
            field("gridOption", &O::gridOption),
            field("noteOn", &O::noteOn),
            field("noteOff", &O::noteOff),
            field("preserveNoteDuration", &O::preserveNoteDuration),
            field("swing", &O::swing),
            field("strength", &O::strength),
            field("enableTuplet", &O::enableTuplet),
            field("tupletNumber", &O::tupletNumber),
            field("tupletTime", &O::tupletTime),
            field("offset", &O::offset),
            field("randomize", &O::randomize),
            field("includeWithin", &O::includeWithin),
            field("excludeWithin", &O::excludeWithin),
        };
    }

    Json toJson() const { return recordToJson(*this); }
    static ClipQuantizeOptions fromJson(const Json& json)
    {
        // The name passed beside the JSON is the record's type name, as the other value types here
        // pass theirs.
        return recordFromJson<ClipQuantizeOptions>(json, "ClipQuantizeOptions");
    }
};

} // namespace tandrel
