#pragma once

#include "core/json/JsonCodec.h"
#include "daw/values/BitDepth.h"
#include "daw/values/PlaybackMode.h"
#include "daw/values/RecordMode.h"
#include "daw/values/SampleRate.h"
#include "daw/values/SessionAudioFormat.h"

#include <string_view>

namespace tandrel::agents {

// A DAW value that the session snapshot writes in the DAW layer's own JSON form ("WAV", "24",
// 48000, "loop") rather than by its enum name. It converts to and from the plain value.
template <class E>
struct DawJsonForm {
    E value{};

    DawJsonForm() = default;
    DawJsonForm(E v) : value(v) {} // NOLINT: a plain value stands wherever the form is expected
    operator E() const { return value; }

    bool operator==(const DawJsonForm&) const = default;
};

inline Json dawJsonForm(SessionAudioFormat v) { return toJson(v); }
inline Json dawJsonForm(BitDepth v) { return toJson(v); }
inline Json dawJsonForm(PlaybackMode v) { return toJson(v); }
inline Json dawJsonForm(RecordMode v) { return toJson(v); }
// The rate in hertz, as a number.
inline Json dawJsonForm(SampleRate v) { return hertz(v); }

} // namespace tandrel::agents

namespace tandrel {

template <class E>
struct JsonCodec<agents::DawJsonForm<E>> {
    static Json write(const agents::DawJsonForm<E>& v) { return agents::dawJsonForm(v.value); }
    // Reads back what write() gives: the value whose form equals the JSON.
    static agents::DawJsonForm<E> read(const Json& v, std::string_view where)
    {
        for (const auto& entry : enumTable(E{}))
            if (agents::dawJsonForm(entry.value) == v)
                return agents::DawJsonForm<E>(entry.value);
        json::throwTypeMismatch(where, "a known DAW value", v);
    }
};

} // namespace tandrel
