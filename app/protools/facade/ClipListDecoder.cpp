/*
 * Parses a GetClipList answer with simdjson's DOM parser and builds a Clip from each item under
 * "clip_list" by looking up fixed keys. The helpers below throw the private NotPlain for anything
 * that is not the expected shape: a parse error, a wrong JSON type, a missing required member or a
 * repeated key. decodeClipListText catches it and gives an empty optional, so a caller gets either
 * every clip or nothing, never part of a list. Without simdjson the function has no parser and
 * always gives nothing.
 */
#include "ClipListDecoder.h"

#include "daw/values/Timebase.h"

#ifdef TANDREL_HAVE_SIMDJSON
#include <simdjson.h>
#endif

#include <array>

namespace tandrel {

#ifdef TANDREL_HAVE_SIMDJSON

namespace {

using simdjson::dom::element;
using simdjson::dom::object;

// Thrown inside the decoder only: the text is not an answer this fast road reads.
struct NotPlain {};

// Turns any simdjson error code into NotPlain, so the helpers can return plain values and leave
// every failure to the one catch in decodeClipListText.
void check(simdjson::error_code error)
{
    if (error)
        throw NotPlain{};
}

// Copies the text because the view points into the parser's buffer. That buffer is thread_local
// and is reused by the next parse on the same thread.
std::string text(element value)
{
    std::string_view view;
    check(value.get_string().get(view));
    return std::string(view);
}

// Only a JSON integer that fits in int64 passes. A fraction such as 1.5, a string, or an unsigned
// number above the int64 maximum fails the check and throws NotPlain.
std::int64_t integer(element value)
{
    std::int64_t number = 0;
    check(value.get_int64().get(number));
    return number;
}

// The members of an object by key, each at most once; a key not listed is skipped.
template <std::size_t N>
std::array<std::optional<element>, N> members(element value, const std::array<std::string_view, N>& keys)
{
    // A value that is not an object, including JSON null, fails here. Each field's key is compared
    // exactly against all N keys, so the cost is fields × N.
    object fields;
    check(value.get_object().get(fields));
    std::array<std::optional<element>, N> found{};
    for (const auto field : fields)
        for (std::size_t i = 0; i < N; ++i)
            if (field.key == keys[i]) {
                if (found[i])
                    throw NotPlain{}; // a repeated key: which one counts is the ordinary road's call
                found[i] = field.value;
            }
    return found;
}

// An absent key and a JSON null are treated the same, so every optional member below may be either
// missing or null.
bool isNull(const std::optional<element>& value)
{
    return !value || value->is_null();
}

Timebase timeType(const std::optional<element>& value)
{
    // A missing or null "time_type" gives Timebase::unknown instead of failing. Only a present,
    // non-null value must be a string.
    return isNull(value) ? Timebase::unknown : timebaseFromPTSLTimeType(text(*value));
}

// The point must be present. A null point passes the check below but then fails in members,
// because null is not an object. "position" is required and must be an integer; "time_type" may be
// left out.
TimePoint timePoint(const std::optional<element>& value)
{
    if (!value)
        throw NotPlain{};
    const auto m = members(*value, std::array<std::string_view, 2>{"time_type", "position"});
    if (isNull(m[1]))
        throw NotPlain{};
    return {timeType(m[0]), integer(*m[1])};
}

// Same rules as timePoint, except that the required member is "location" and it must be a string.
TimestampPoint timestampPoint(const std::optional<element>& value)
{
    if (!value)
        throw NotPlain{};
    const auto m = members(*value, std::array<std::string_view, 2>{"time_type", "location"});
    if (isNull(m[1]))
        throw NotPlain{};
    return {timeType(m[0]), text(*m[1])};
}

// Missing, null or non-string values all throw.
std::string requiredText(const std::optional<element>& value)
{
    if (isNull(value))
        throw NotPlain{};
    return text(*value);
}

// The position of each key is the index that clip reads it by: m[0] is "clip_id" and m[13] is
// "transpose_cents". Reordering this list without changing those indexes would fill the wrong
// fields.
constexpr std::array<std::string_view, 14> kClipKeys{
    "clip_id",     "clip_full_name", "clip_root_name", "start_point",     "end_point",
    "sync_point",  "original_timestamp_point",         "user_timestamp_point", "clip_type",
    "file_id",     "src_start_point", "src_end_point",  "transpose_semitones", "transpose_cents"};

// The first eight keys (the id, the two names, three time points and two timestamp points) are
// required. The other six stay at Clip's defaults when missing or null. Keys not in kClipKeys are
// ignored.
Clip clip(element item)
{
    const auto m = members(item, kClipKeys);
    Clip out;
    out.clipId = requiredText(m[0]);
    out.clipFullName = requiredText(m[1]);
    out.clipRootName = requiredText(m[2]);
    out.startPoint = timePoint(m[3]);
    out.endPoint = timePoint(m[4]);
    out.syncPoint = timePoint(m[5]);
    out.originalTimestampPoint = timestampPoint(m[6]);
    out.userTimestampPoint = timestampPoint(m[7]);
    // Only the exact strings "CType_Audio" and "CType_MIDI" are recognised. Any other string, for
    // example "CType_Video", gives ClipType::unknown rather than a failure.
    if (!isNull(m[8])) {
        const auto type = text(*m[8]);
        out.clipType = type == "CType_Audio" ? ClipType::audio : type == "CType_MIDI" ? ClipType::midi : ClipType::unknown;
    }
    if (!isNull(m[9]))
        out.fileId = text(*m[9]);
    if (!isNull(m[10]))
        out.srcStartPoint = timePoint(m[10]);
    if (!isNull(m[11]))
        out.srcEndPoint = timePoint(m[11]);
    if (!isNull(m[12]))
        out.transposeSemitones = integer(*m[12]);
    if (!isNull(m[13]))
        out.transposeCents = integer(*m[13]);
    return out;
}

} // namespace

std::optional<std::vector<Clip>> decodeClipListText(std::string_view answer)
{
    try {
        // One parser per thread lets its buffers be reused across calls and avoids any sharing
        // between threads. The elements read from it are only valid until the next parse on that
        // thread, which is why every field is copied out before returning.
        thread_local simdjson::dom::parser parser;
        element root;
        check(parser.parse(answer.data(), answer.size()).get(root));
        // The root must be an object. Top-level keys other than "clip_list" are skipped.
        const auto top = members(root, std::array<std::string_view, 1>{"clip_list"});
        std::vector<Clip> clips;
        // A missing or null "clip_list" is a valid answer with no clips: it gives an empty vector,
        // not nothing.
        if (isNull(top[0]))
            return clips;
        simdjson::dom::array list;
        check(top[0]->get_array().get(list));
        // For a very large answer this reservation, or any later copy, may throw bad_alloc, which
        // the second catch handles.
        clips.reserve(list.size());
        for (const auto item : list)
            clips.push_back(clip(item));
        return clips;
    } catch (const NotPlain&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

#else

// Builds without simdjson have no fast parser, so every call gives nothing.
std::optional<std::vector<Clip>> decodeClipListText(std::string_view)
{
    return std::nullopt;
}

#endif

} // namespace tandrel
