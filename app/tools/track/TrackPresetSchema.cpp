/*
 * Builds the JSON schema for a track-preset argument: an object with three required string enums,
 * sound, soundSubtype and adjective. presetSchema wraps the shared property set with a
 * description. schema() keeps one copy for the life of the program, and optionalPresetSchema
 * builds a fresh one on each call.
 */
#include "tools/track/TrackPresetSchema.h"

#include "tools/configs/ToolSchema.h"

namespace tandrel::tools {

namespace {

Json enumProperty(const std::string& description, Json values)
{
    auto property = stringProperty(description);
    // Adding "enum" to a string property limits the model to the listed texts.
    property["enum"] = std::move(values);
    return property;
}

Json presetProperties()
{
    Json properties = Json::object();
    properties["sound"] = enumProperty(
        "Primary sound type for the track",
        {"Female Vocal", "Male Vocal",     "Backing Vocals", "Acoustic Guitar", "Bass Guitar", "Electric Guitar",
         "Piano",        "Electric Piano", "Synth Bass",     "Synth Pad",       "Synth Lead",  "Drum Loop",
         "Cello",        "Strings",        "Violin",         "Saxophone",       "Trombone",    "Trumpet",
         "Tambourine",   "Congas",         "Bongos",         "Shakers",         "Floor Tom",   "Hi Hat",
         "Kick",         "Overheads",      "Rack Tom",       "Ride Cymbal",     "Rim Shot",    "Rooms",
         "Snare",        "Crash",          "none"});
    // soundSubtype and adjective both carry "default" as their default value, and each list
    // contains "default", so that value is allowed. sound has no default and offers "none"
    // instead.
    auto subtype = enumProperty("Sound subtype variation", {"soft", "aggressive", "picked", "rhythm", "default"});
    subtype["default"] = "default";
    properties["soundSubtype"] = std::move(subtype);
    auto adjective = enumProperty(
        "Tonal characteristic adjective",
        {"aggressive", "airy",      "ambient",     "articulate",   "attacky",  "balanced",     "big",
         "body-heavy", "boomy",     "Bossa Nova",  "brighter",     "clean",    "clear",        "clicky",
         "cinematic",  "close",     "crackly",     "crispy",       "cutting",  "darker",       "decaying",
         "deep",       "defined",   "default",     "diffuse",      "distant",  "distorted",    "effects",
         "explosive",  "fat",       "focused",     "full",         "Funky",    "glass-like",   "gunshot-like",
         "lofi",       "loud",      "lush",        "meaty",        "metallic", "open",         "piercing",
         "present",    "punchy",    "resonant",    "rich",         "rimshot-like", "round",    "sharp",
         "shimmering", "shiny",     "sizzly",      "smashy",       "snappy",   "sparkling",    "spacious",
         "thin",       "thuddy",    "tight",       "vintage",      "warmer",   "washy",        "wet",
         "wide",       "wider"});
    adjective["default"] = "default";
    properties["adjective"] = std::move(adjective);
    return properties;
}

Json presetSchema(const std::string& description)
{
    Json schema = Json::object();
    schema["type"] = "object";
    schema["description"] = description;
    schema["properties"] = presetProperties();
    // All three keys are required even in the optional preset schema; only the description differs
    // between the two.
    schema["required"] = {"sound", "soundSubtype", "adjective"};
    return schema;
}

} // namespace

const Json& TrackPresetSchema::schema()
{
    // A function-local static is built on the first call only, with thread-safe initialisation,
    // and the returned reference stays valid until the program ends.
    static const Json constant = presetSchema("Preset configuration for track audio processing");
    return constant;
}

Json TrackPresetSchema::optionalPresetSchema()
{
    // Built anew on each call, so the caller may move or change the result without touching the
    // shared constant.
    return presetSchema("Optional preset to apply to the track");
}


} // namespace tandrel::tools
