/*
 * Holds a mix-export source's name and kind, read and written as a two-key JSON record through the
 * shared record helpers.
 */
#pragma once

#include "core/json/Json.h"
#include "core/json/JsonCodec.h"
#include "daw/values/ExportAudioSourceType.h"

#include <string>

namespace tandrel {

// One source of a mix export.
struct ExportAudioSource {
    std::string name;
    // Defaults to physicalOut, the first enumerator.
    ExportAudioSourceType type = ExportAudioSourceType::physicalOut;

    bool operator==(const ExportAudioSource&) const = default;

    static constexpr auto jsonFields()
    {
        return std::tuple{field("name", &ExportAudioSource::name), field("type", &ExportAudioSource::type)};
    }

    // {"name", "type": the type's name}.
    Json toJson() const { return recordToJson(*this); }
    static ExportAudioSource fromJson(const Json& json)
    {
        // Builds from the same two keys as jsonFields.
        return recordFromJson<ExportAudioSource>(json, "ExportAudioSource");
    }
};

} // namespace tandrel
