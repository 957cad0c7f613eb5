/*
 * Holds the audio settings page's state record and gives it a JSON form: a write-only codec turns
 * each device into an object, and a field table lists every member under its JSON key. Equality
 * compares members directly, while the hash reads the JSON text, so both must see the same members
 * to stay consistent.
 */
#pragma once

#include "core/audio/AudioDevice.h"
#include "core/json/JsonCodec.h"
#include "daw/values/DAWType.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tandrel {

// A device in the page's state as {"id", "name"}; the state is written, never read back.
template <>
struct JsonCodec<AudioDevice> {
    static Json write(const AudioDevice& device) { return Json{{"id", device.id}, {"name", device.name}}; }
};

// What the audio settings page shows. The lists compare element by element.
struct SettingsAudioScreenState {
    std::vector<AudioDevice> inputDevices;
    std::vector<AudioDevice> outputDevices;
    std::optional<AudioDevice> selectedInputDevice;
    std::optional<AudioDevice> selectedOutputDevice;
    std::string sessionLocationPath;
    // Until a load replaces it, the DAW type reads as Pro Tools.
    DAWType dawType = DAWType::protools;
    std::string dawAudioEngineName;

    // The tuple pairs each member with its JSON key in this order; a member left out here still
    // counts for equality but not for the JSON text the hash reads.
    static constexpr auto jsonFields()
    {
        using S = SettingsAudioScreenState;
        return std::tuple{field("inputDevices", &S::inputDevices),
                          field("outputDevices", &S::outputDevices),
                          field("selectedInputDevice", &S::selectedInputDevice),
                          field("selectedOutputDevice", &S::selectedOutputDevice),
                          field("sessionLocationPath", &S::sessionLocationPath),
                          field("dawType", &S::dawType),
                          field("dawAudioEngineName", &S::dawAudioEngineName)};
    }
    // Defaulted equality compares every member in turn, with each device list element by element,
    // so two equal states give the same JSON and the same hash.
    bool operator==(const SettingsAudioScreenState&) const = default;
};

// "SettingsAudioScreenState(inputDevices: [...], ..., dawAudioEngineName: ...)"
std::string toString(const SettingsAudioScreenState& state);

} // namespace tandrel

template <>
struct std::hash<tandrel::SettingsAudioScreenState> {
    std::size_t operator()(const tandrel::SettingsAudioScreenState& state) const
    {
        // Hashes the compact JSON text (indent -1, no ASCII escaping); error_handler_t::replace
        // swaps invalid UTF-8 in a device name or path for a replacement character, so building
        // the text does not throw.
        return std::hash<std::string>{}(tandrel::recordToJson(state).dump(-1, ' ', false, tandrel::Json::error_handler_t::replace));
    }
};
