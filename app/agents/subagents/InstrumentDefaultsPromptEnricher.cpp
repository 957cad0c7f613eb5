/*
 * Lowercases the prompt, then checks each defaults row's name and, failing that, its aliases, as
 * substrings of it. Every row that hits is copied into a JSON object keyed by its name. That
 * object is appended, indented by two, under a fixed heading after the unchanged prompt. With no
 * match, the heading is still appended, followed by an empty object.
 */
#include "agents/subagents/InstrumentDefaultsPromptEnricher.h"

#include "core/json/Json.h"

#include <QString>

namespace tandrel::agents {

namespace {

std::string lowered(const std::string& text)
{
    return QString::fromStdString(text).toLower().toStdString();
}

Json recordOf(const InstrumentDefaults& row)
{
    Json record = Json::object();
    record["aliasNames"] = row.aliasNames;
    record["AudioTrack"] = row.audioTrack;
    record["InstrumentTrack"] = row.instrumentTrack;
    record["DefaultTrackType"] = row.defaultTrackType;
    record["PresetSound"] = row.presetSound;
    return record;
}

} // namespace

std::string InstrumentDefaultsPromptEnricher::enrich(const std::string& prompt) const
{
    const std::string text = lowered(prompt);
    Json matched = Json::object();
    for (const auto& row : table()) {
        bool hit = text.find(lowered(row.name)) != std::string::npos;
        // Aliases are tried only until one hits, and a row already matched by its name skips them.
        // A later row with the same name replaces an earlier one in the result.
        for (std::size_t i = 0; !hit && i < row.aliasNames.size(); ++i)
            hit = text.find(lowered(row.aliasNames[i])) != std::string::npos;
        if (hit)
            matched[row.name] = recordOf(row);
    }
    return prompt + "\n\nInstrument Defaults (matched):\n" + json::dumpSafe(matched, 2) + "\n";
}

} // namespace tandrel::agents
