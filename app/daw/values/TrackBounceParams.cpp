#include "TrackBounceParams.h"

namespace tandrel {

namespace {

// The shared record reader knows enums by name; this record carries two of them by their text.
template <TabledEnum E>
void textToName(Json& object, std::string_view key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return;
    if (const auto value = enumFromText<E>(it->template get_ref<const std::string&>()))
        *it = std::string(enumName(*value));
}

} // namespace

Json TrackBounceParams::toJson() const
{
    Json out = recordToJson(*this);
    out["fileFormat"] = tandrel::toJson(fileFormat);
    out["bitDepth"] = tandrel::toJson(bitDepth);
    return out;
}

TrackBounceParams TrackBounceParams::fromJson(const Json& json)
{
    constexpr std::string_view where = "TrackBounceParams";
    if (!json.is_object())
        json::throwNotObject(where, json);
    Json named = json;
    textToName<SessionAudioFormat>(named, "fileFormat");
    textToName<BitDepth>(named, "bitDepth");
    return recordFromJson<TrackBounceParams>(named, where);
}

} // namespace tandrel
